/*
 * Maps the serial enumerations of com_types.h to their operating-system values and to the texts
 * the settings store reads and writes, all through fixed tables indexed by enumerator ordinal.
 * Each table lists its entries in the order of its enumeration, so one ordinal picks both the
 * value and the text. Lookups through .at throw std::out_of_range for an ordinal past the table.
 * Parsing goes the other way through Find, which falls back to a fixed default, and character
 * settings use ReadInteger for their "#<code>" form.
 */
#include "serial/com_types.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "platform/comm.h"
#include "text/ascii.h"

namespace {

// Entry n is the text of the TBaudRate of ordinal n. kBaudValues below must keep the same order
// and length, since BaudRateValue and BaudRateText index both with the same ordinal.
constexpr std::array<const char*, 16> kBaudTexts = {
    "Custom", "110",   "300",   "600",   "1200",  "2400",   "4800",   "9600",
    "14400",  "19200", "38400", "56000", "57600", "115200", "128000", "256000"};
// brCustom maps to 0, which the header reads as the port supplying its own rate.
constexpr std::array<std::uint32_t, 16> kBaudValues = {0,     110,    300,    600,   1200,  2400,
                                                       4800,  9600,   14400,  19200, 38400, 56000,
                                                       57600, 115200, 128000, 256000};
constexpr std::array<const char*, 4> kDataBitsTexts = {"5", "6", "7", "8"};
constexpr std::array<const char*, 3> kStopBitsTexts = {"1", "1.5", "2"};
constexpr std::array<const char*, 5> kParityTexts = {"None", "Odd", "Even", "Mark", "Space"};
constexpr std::array<const char*, 4> kFlowTexts = {"Hardware", "Software", "None", "Custom"};
constexpr std::array<const char*, 3> kDTRTexts = {"Disable", "Enable", "Handshake"};
constexpr std::array<const char*, 4> kRTSTexts = {"Disable", "Enable", "Handshake", "Toggle"};
// In the order of the enumerations.
constexpr std::array<std::uint32_t, 10> kEventBits = {EV_RXCHAR, EV_TXEMPTY, EV_RXFLAG, EV_RING,
                                                      EV_BREAK,  EV_CTS,     EV_DSR,    EV_ERR,
                                                      EV_RLSD,   EV_RX80FULL};
// Indexed by TComError ordinal, in that enumeration's order, as kEventBits is by TComEvent.
constexpr std::array<std::uint32_t, 8> kErrorBits = {CE_FRAME, CE_RXPARITY, CE_OVERRUN, CE_BREAK,
                                                     CE_IOE,   CE_MODE,     CE_RXOVER,  CE_TXFULL};
constexpr std::array<std::uint32_t, 4> kModemBits = {MS_CTS_ON, MS_DSR_ON, MS_RING_ON, MS_RLSD_ON};

// The ordinal of the first text form equal to `text` in ASCII upper case, or `fallback`.
template <size_t N>
int Find(const std::array<const char*, N>& texts, std::string_view text, int fallback) {
    // A linear scan where the first match wins. For example, "even" against kParityTexts matches
    // index 2, prEven.
    for (size_t i = 0; i < N; ++i)
        if (SameAscii(texts[i], text)) return static_cast<int>(i);
    return fallback;
}

// A decimal, $hex or 0x-hex integer with leading blanks and a sign, as settings texts write one.
bool ReadInteger(std::string_view text, long long& value) {
    // Only spaces are skipped, not tabs, before an optional sign. A "$" or "0x"/"0X" prefix after
    // the sign switches to base 16.
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Text holding only blanks, a sign or a prefix has no digits and is refused.
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        // Upper-casing lets hexadecimal digits be written in either case. In base 10 the letters A
        // to F give -1, which refuses the text.
        char c = UpperAscii(text[i]);
        int d = c >= '0' && c <= '9'                   ? c - '0'
                : (base == 16 && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                       : -1;
        if (d < 0) return false;
        v = v * base + d;
        // The check runs after every digit, so v stays within 33 bits and the multiplication never
        // overflows long long. For example, "0x100000000" fails on its last digit.
        if (v > 0xFFFFFFFFLL) return false;
    }
    // Decimal text must fit a signed 32-bit integer; hexadecimal text may use all 32 bits.
    if (base == 10 && v > (negative ? 0x80000000LL : 0x7FFFFFFFLL)) return false;
    // "-0x10" gives -16. "-2147483648" passes the decimal limit above and gives that value.
    value = negative ? -v : v;
    return true;
}

}  // namespace

std::uint32_t BaudRateValue(TBaudRate rate) {
    return kBaudValues.at(rate);
}
std::uint8_t DataBitsValue(TDataBits bits) {
    // The ordinal offset by five: dbFive gives 5 and dbEight gives 8.
    return static_cast<std::uint8_t>(5 + bits);
}
std::uint8_t StopBitsValue(TStopBits bits) {
    // The ordinal itself: sbOne5StopBits gives 1 and sbTwoStopBits gives 2.
    return static_cast<std::uint8_t>(bits);
}
std::uint8_t ParityValue(TParityBits bits) {
    return static_cast<std::uint8_t>(bits);
}
std::uint32_t DTRControlFlags(TDTRFlowControl control) {
    // The ordinal moved up into bit 4 and above, so dtrHandshake (2) gives 0x20.
    return std::uint32_t(control) << 4;
}
std::uint32_t RTSControlFlags(TRTSFlowControl control) {
    // The ordinal moved up into bit 12 and above, so rtsToggle (3) gives 0x3000.
    return std::uint32_t(control) << 12;
}
std::uint32_t ComEventBit(TComEvent event) {
    return kEventBits.at(event);
}
std::uint32_t ComErrorBit(TComError error) {
    return kErrorBits.at(error);
}
std::uint32_t ModemSignalBit(TModemSignal signal) {
    return kModemBits.at(signal);
}

std::string BaudRateText(TBaudRate rate) {
    return kBaudTexts.at(rate);
}
std::string DataBitsText(TDataBits bits) {
    return kDataBitsTexts.at(bits);
}
std::string StopBitsText(TStopBits bits) {
    return kStopBitsTexts.at(bits);
}
std::string ParityText(TParityBits bits) {
    return kParityTexts.at(bits);
}
std::string FlowControlText(TFlowControl control) {
    return kFlowTexts.at(control);
}
std::string DTRControlText(TDTRFlowControl control) {
    return kDTRTexts.at(control);
}
std::string RTSControlText(TRTSFlowControl control) {
    return kRTSTexts.at(control);
}

TBaudRate ParseBaudRate(std::string_view text) {
    // Unknown text falls back to br9600. "CUSTOM" matches brCustom like any other entry.
    return static_cast<TBaudRate>(Find(kBaudTexts, text, br9600));
}
TDataBits ParseDataBits(std::string_view text) {
    return static_cast<TDataBits>(Find(kDataBitsTexts, text, dbEight));
}
TStopBits ParseStopBits(std::string_view text) {
    return static_cast<TStopBits>(Find(kStopBitsTexts, text, sbOneStopBit));
}
TParityBits ParseParity(std::string_view text) {
    return static_cast<TParityBits>(Find(kParityTexts, text, prNone));
}
TFlowControl ParseFlowControl(std::string_view text) {
    // An unmatched text here gives fcCustom, the table's last entry, rather than its first.
    return static_cast<TFlowControl>(Find(kFlowTexts, text, fcCustom));
}
TDTRFlowControl ParseDTRControl(std::string_view text) {
    return static_cast<TDTRFlowControl>(Find(kDTRTexts, text, dtrDisable));
}
TRTSFlowControl ParseRTSControl(std::string_view text) {
    return static_cast<TRTSFlowControl>(Find(kRTSTexts, text, rtsDisable));
}

std::string YesNoText(bool value) {
    return value ? "Yes" : "No";
}
bool ParseYesNo(std::string_view text) {
    // True only for text matching "YES". "Y", "1" or "true" all read as false.
    return SameAscii(text, "YES");
}

std::string CharText(char c) {
    auto code = static_cast<unsigned char>(c);
    // Space (32), control codes and bytes above 127 become "#<code>". A space gives "#32" and byte
    // 200 gives "#200".
    if (code >= 33 && code <= 127) return std::string(1, c);
    return "#" + std::to_string(code);
}

char ParseCharText(std::string_view text) {
    if (text.empty()) return 0;
    // A lone "#" is the character '#' itself, as CharText writes code 35. A "#" followed by more
    // text is a code.
    if (text[0] == '#' && text.size() > 1) {
        long long value = 0;
        if (!ReadInteger(text.substr(1), value)) return 0;
        // Only the low byte is kept: "#300" gives 44 and "#-1" gives 255. Unreadable codes such as
        // "#x" give 0.
        return static_cast<char>(value & 0xFF);
    }
    return text[0];
}

std::uint32_t EventsToMask(TComEvents events) {
    std::uint32_t mask = 0;
    // Walks every TComEvent ordinal and ORs in the matching platform bit, so the mask holds only
    // bits from kEventBits.
    for (int e = evRxChar; e <= evRx80Full; ++e)
        if (events.Contains(static_cast<TComEvent>(e))) mask |= kEventBits[e];
    return mask;
}

TComEvents MaskToEvents(std::uint32_t mask) {
    TComEvents events;
    for (int e = evRxChar; e <= evRx80Full; ++e)
        if (mask & kEventBits[e]) events.Include(static_cast<TComEvent>(e));
    return events;
}

std::uint32_t OsTimeout(std::int32_t value) {
    // -1 becomes 0xFFFFFFFF, the largest value. Every other value passes through as unsigned, so 0
    // stays 0.
    return value == -1 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}
