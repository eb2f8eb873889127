/*
 * Tests the text forms of the port's settings. Parsing is case-insensitive on the exact text with
 * no trimming, and unknown text falls to a fixed default for each type. Each enumerator's text
 * must parse back to it. Characters, yes/no values, event sets and timeouts convert to and from
 * their stored or OS forms.
 */
#include <gtest/gtest.h>

#include "serial/com_types.h"

TEST(SettingsText, EnumeratorsParseByTextFormWithFixedDefaults) {
    EXPECT_EQ(ParseBaudRate("115200"), br115200);
    EXPECT_EQ(ParseBaudRate("cUsToM"), brCustom);
    // Unknown rates fall to br9600. " 9600" does too, only because the default happens to be that
    // rate.
    EXPECT_EQ(ParseBaudRate("115201"), br9600);
    EXPECT_EQ(ParseBaudRate(" 9600"), br9600);
    EXPECT_EQ(ParseBaudRate(" 300"), br9600) << "blanks are not trimmed";
    EXPECT_EQ(ParseStopBits("1.5"), sbOne5StopBits);
    // Only a point counts as the decimal sign, and other unknown text gives one stop bit. Unknown
    // data bits give eight, unknown flow control gives fcCustom, and unknown parity gives none.
    EXPECT_EQ(ParseStopBits("1,5"), sbOneStopBit);
    EXPECT_EQ(ParseStopBits("2"), sbTwoStopBits);
    EXPECT_EQ(ParseDataBits("7"), dbSeven);
    EXPECT_EQ(ParseDataBits("9"), dbEight);
    EXPECT_EQ(ParseFlowControl("none"), fcNone);
    EXPECT_EQ(ParseFlowControl("HARDWARE"), fcHardware);
    EXPECT_EQ(ParseFlowControl("xyz"), fcCustom);
    EXPECT_EQ(ParseParity("none"), prNone);
    EXPECT_EQ(ParseParity("space"), prSpace);
    EXPECT_EQ(ParseParity("Hardware"), prNone);
    // DTR has no toggle form, so "toggle" falls to its default dtrDisable while RTS accepts it.
    EXPECT_EQ(ParseDTRControl("toggle"), dtrDisable);
    EXPECT_EQ(ParseRTSControl("toggle"), rtsToggle);
    EXPECT_EQ(ParseDTRControl("handshake"), dtrHandshake);
}

TEST(SettingsText, EveryTextFormParsesBackToItsEnumerator) {
    // The loops rely on each enumeration running without gaps from the first value named to the
    // last.
    for (int i = brCustom; i <= br256000; ++i)
        EXPECT_EQ(ParseBaudRate(BaudRateText(TBaudRate(i))), i);
    for (int i = prNone; i <= prSpace; ++i) EXPECT_EQ(ParseParity(ParityText(TParityBits(i))), i);
    for (int i = fcHardware; i <= fcCustom; ++i)
        EXPECT_EQ(ParseFlowControl(FlowControlText(TFlowControl(i))), i);
    for (int i = rtsDisable; i <= rtsToggle; ++i)
        EXPECT_EQ(ParseRTSControl(RTSControlText(TRTSFlowControl(i))), i);
    EXPECT_EQ(BaudRateText(br256000), "256000");
    EXPECT_EQ(StopBitsText(sbOne5StopBits), "1.5");
    EXPECT_EQ(BaudRateValue(br14400), 14400u);
    EXPECT_EQ(DTRControlFlags(dtrHandshake), 0x20u);
    EXPECT_EQ(RTSControlFlags(rtsToggle), 0x3000u);
}

TEST(SettingsText, YesNo) {
    EXPECT_EQ(YesNoText(true), "Yes");
    EXPECT_EQ(YesNoText(false), "No");
    EXPECT_TRUE(ParseYesNo("yEs"));
    for (const char* text : {"True", "1", "Y", " YES", ""}) EXPECT_FALSE(ParseYesNo(text)) << text;
}

TEST(SettingsText, Characters) {
    struct {
        char code;
        const char* text;
    } forms[] = {{17, "#17"},         {' ', "#32"}, {'A', "A"}, {127, "\x7f"},
                 {char(200), "#200"}, {0, "#0"},    {'!', "!"}};
    // Printable characters stand as themselves, 127 included. Controls, the space and codes above
    // 127 are written as # followed by the decimal code.
    for (auto f : forms) EXPECT_EQ(CharText(f.code), f.text) << int(f.code);
    // Parsing keeps the low byte of the number after #, so 300 gives 300 - 256 = 44, and both $1FF
    // (511) and -1 give 255. Both $ and 0x mark hex, and leading blanks are skipped. An unparsable
    // number gives 0, a lone # is the character itself, and other text gives its first character.
    struct {
        const char* text;
        char code;
    } parses[] = {{"#300", 44},
                  {"#x", 0},
                  {"#", '#'},
                  {"AB", 'A'},
                  {"", 0},
                  {"#  17", 17},
                  {"#$41", 'A'},
                  {"#0x42", 'B'},
                  {"#-1", char(255)},
                  {"#$1FF", char(255)},
                  {"#2147483648", 0},
                  {"#2147483647", char(255)}};
    for (auto p : parses) EXPECT_EQ(ParseCharText(p.text), p.code) << p.text;
}

TEST(SettingsText, EventSetsRoundTripThroughTheOsMask) {
    EXPECT_EQ(EventsToMask(TComEvents{evRxChar, evTxEmpty, evRxFlag}), 0x0007u);
    EXPECT_EQ(EventsToMask(kAllComEvents), 0x05FFu);
    // 0x0200 maps to no event while 0x0080 maps to evError, so unmapped bits are dropped.
    EXPECT_EQ(MaskToEvents(0x0200), TComEvents{}) << "bits that stand for no event are ignored";
    EXPECT_EQ(MaskToEvents(0x0280), TComEvents{evError});
    // Every bit pattern below 0x400 makes an event set that must survive the trip to the mask and
    // back unchanged.
    for (unsigned bits = 0; bits < 0x400; ++bits) {
        auto events = TComEvents::FromBits(static_cast<std::uint16_t>(bits));
        ASSERT_EQ(MaskToEvents(EventsToMask(events)), events) << bits;
    }
}

TEST(SettingsText, OsTimeout) {
    // The timeout is the int's bit pattern read as unsigned 32 bits, so -1 becomes 0xFFFFFFFF and
    // -2 becomes 0xFFFFFFFE.
    EXPECT_EQ(OsTimeout(-1), 0xFFFFFFFFu);
    EXPECT_EQ(OsTimeout(0), 0u);
    EXPECT_EQ(OsTimeout(-2), 0xFFFFFFFEu);
    EXPECT_EQ(OsTimeout(1000), 1000u);
}
