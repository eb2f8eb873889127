#pragma once
// The value types a serial port is configured and observed with, their operating-system values
// and their text forms (the forms the settings store writes and reads).

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

enum TBaudRate : std::uint8_t {
    brCustom,
    br110,
    br300,
    br600,
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br56000,
    br57600,
    br115200,
    br128000,
    br256000
};
enum TDataBits : std::uint8_t { dbFive, dbSix, dbSeven, dbEight };
enum TStopBits : std::uint8_t { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum TParityBits : std::uint8_t { prNone, prOdd, prEven, prMark, prSpace };
enum TDTRFlowControl : std::uint8_t { dtrDisable, dtrEnable, dtrHandshake };
enum TRTSFlowControl : std::uint8_t { rtsDisable, rtsEnable, rtsHandshake, rtsToggle };
enum TFlowControl : std::uint8_t { fcHardware, fcSoftware, fcNone, fcCustom };
enum TSyncMethod : std::uint8_t { smThreadSync, smWindowSync, smNone };
enum TRequestKind : std::uint8_t { rqWrite, rqRead };

enum TComEvent : std::uint8_t {
    evRxChar,
    evTxEmpty,
    evRxFlag,
    evRing,
    evBreak,
    evCTS,
    evDSR,
    evError,
    evRLSD,
    evRx80Full
};
enum TComError : std::uint8_t {
    ceFrame,
    ceRxParity,
    ceOverrun,
    ceBreak,
    ceIO,
    ceMode,
    ceRxOver,
    ceTxFull
};
enum TModemSignal : std::uint8_t { sgCTS, sgDSR, sgRing, sgRLSD };
enum TStoredProp : std::uint8_t {
    spBasic,
    spFlowControl,
    spBuffer,
    spTimeouts,
    spParity,
    spOthers
};

// A set of enumerators: bit n stands for the enumerator of ordinal n.
template <typename E, typename Bits>
class TSet {
  public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> members) {
        for (E e : members) Include(e);
    }
    static constexpr TSet FromBits(Bits bits) {
        TSet s;
        s.bits_ = bits;
        return s;
    }
    constexpr Bits ToBits() const { return bits_; }
    constexpr bool Contains(E e) const { return (bits_ >> e) & 1u; }
    constexpr void Include(E e) { bits_ = static_cast<Bits>(bits_ | (Bits{1} << e)); }
    constexpr void Exclude(E e) { bits_ = static_cast<Bits>(bits_ & ~(Bits{1} << e)); }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr bool operator==(const TSet&) const = default;

  private:
    Bits bits_ = 0;
};

using TComEvents = TSet<TComEvent, std::uint16_t>;
using TComErrors = TSet<TComError, std::uint8_t>;
using TModemSignals = TSet<TModemSignal, std::uint8_t>;
using TStoredProps = TSet<TStoredProp, std::uint8_t>;

inline constexpr TComEvents kAllComEvents = TComEvents::FromBits(0x03FF);
// The fixed order in which the events of one batch are serviced; the window hand-over sends its
// messages in the same order.
inline constexpr std::array<TComEvent, 10> kComEventOrder = {
    evError, evRxChar, evTxEmpty, evBreak, evRing, evCTS, evDSR, evRxFlag, evRLSD, evRx80Full};

// Operating-system values of the enumerators.
std::uint32_t BaudRateValue(TBaudRate rate);  // 0 for brCustom: the port supplies its own
std::uint8_t DataBitsValue(TDataBits bits);
std::uint8_t StopBitsValue(TStopBits bits);
std::uint8_t ParityValue(TParityBits bits);
std::uint32_t DTRControlFlags(TDTRFlowControl control);
std::uint32_t RTSControlFlags(TRTSFlowControl control);
std::uint32_t ComEventBit(TComEvent event);
std::uint32_t ComErrorBit(TComError error);
std::uint32_t ModemSignalBit(TModemSignal signal);

// Text forms.
std::string BaudRateText(TBaudRate rate);
std::string DataBitsText(TDataBits bits);
std::string StopBitsText(TStopBits bits);
std::string ParityText(TParityBits bits);
std::string FlowControlText(TFlowControl control);
std::string DTRControlText(TDTRFlowControl control);
std::string RTSControlText(TRTSFlowControl control);

// Text to enumerator: ASCII case-insensitive exact match, a fixed default when nothing matches.
TBaudRate ParseBaudRate(std::string_view text);
TDataBits ParseDataBits(std::string_view text);
TStopBits ParseStopBits(std::string_view text);
TParityBits ParseParity(std::string_view text);
TFlowControl ParseFlowControl(std::string_view text);
TDTRFlowControl ParseDTRControl(std::string_view text);
TRTSFlowControl ParseRTSControl(std::string_view text);

std::string YesNoText(bool value);
bool ParseYesNo(std::string_view text);

// Character settings: 33..127 as the character itself, every other code as "#<code>".
std::string CharText(char c);
char ParseCharText(std::string_view text);

std::uint32_t EventsToMask(TComEvents events);
TComEvents MaskToEvents(std::uint32_t mask);

// One timeouts value as the OS takes it: -1 stands for the maximum.
std::uint32_t OsTimeout(std::int32_t value);
