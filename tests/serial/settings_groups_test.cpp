/*
 * Tests the settings groups of a port: their defaults, how each setter stores a value and asks the
 * owning port to re-apply its group only on a change, how flow control is derived from and written
 * into its separate RTS, CTS and XON/XOFF parts, and how Assign copies between groups.
 * CountingPort replaces the three apply hooks with counters, so each test reads how many
 * re-applies a change caused without any device.
 */
#include <gtest/gtest.h>

#include "serial/com_port.h"
#include "text/convert_error.h"

namespace {
// A port that counts the re-applies its groups ask for; closed, so nothing reaches a device.
class CountingPort : public TCustomComPort {
  public:
    // One counter per group kind: line settings, timeouts and buffer sizes.
    int line = 0, timeouts = 0, buffers = 0;
    void ApplyLineSettings() override { ++line; }
    void ApplyTimeoutSettings() override { ++timeouts; }
    void ApplyBufferSizes() override { ++buffers; }
};
}  // namespace

TEST(SettingsGroups, DefaultsOfAFreshPort) {
    TComPort port;
    EXPECT_EQ(port.Timeouts().ReadInterval(), -1);
    EXPECT_EQ(port.Timeouts().WriteTotalMultiplier(), 100);
    EXPECT_EQ(port.Timeouts().WriteTotalConstant(), 1000);
    EXPECT_EQ(port.Buffer().InputSize(), 1024);
    EXPECT_EQ(port.FlowControl().XonChar(), 17);
    EXPECT_EQ(port.FlowControl().XoffChar(), 19);
    EXPECT_EQ(port.FlowControl().FlowControl(), fcNone);
    EXPECT_EQ(port.Parity().Bits(), prNone);
    EXPECT_EQ(port.Port(), "COM1");
    EXPECT_EQ(port.Events(), kAllComEvents);
    EXPECT_EQ(port.StoredProps(), TStoredProps{spBasic});
    EXPECT_TRUE(port.TriggersOnRxChar());
    EXPECT_FALSE(port.Connected());
}

TEST(SettingsGroups, SettersStoreAndReapplyOnlyOnChange) {
    CountingPort port;
    // 1025 is stored as 1024 yet still counts as one re-apply, since it differed from the 1024
    // held.
    port.Buffer().SetInputSize(1025);
    EXPECT_EQ(port.Buffer().InputSize(), 1024);
    EXPECT_EQ(port.buffers, 1);
    port.Buffer().SetInputSize(1024);
    EXPECT_EQ(port.buffers, 1) << "equal value: nothing re-applied";
    // A negative size is kept as given.
    port.Buffer().SetOutputSize(-3);
    EXPECT_EQ(port.Buffer().OutputSize(), -3);
    // -1 is already the default read interval, so setting it is no change.
    port.Timeouts().SetReadInterval(-1);
    EXPECT_EQ(port.timeouts, 0);
    port.Timeouts().SetReadInterval(5);
    EXPECT_EQ(port.timeouts, 1);
    // Only the first SetCheck(true) and the XON change re-apply, which makes the line count 2.
    port.Parity().SetCheck(true);
    port.Parity().SetCheck(true);
    port.FlowControl().SetXonChar('a');
    EXPECT_EQ(port.line, 2);
}

TEST(SettingsGroups, DerivedFlowControlReadsAndWrites) {
    CountingPort port;
    TComFlowControl& f = port.FlowControl();
    f.SetControlRTS(rtsHandshake);
    // Flow control is read back from its parts. RTS handshake alone matches no named mode, and
    // adding CTS output flow makes it hardware.
    EXPECT_EQ(f.FlowControl(), fcCustom) << "handshake without CTS flow";
    f.SetOutCTSFlow(true);
    EXPECT_EQ(f.FlowControl(), fcHardware);
    f.SetControlDTR(dtrHandshake);
    f.SetXonChar('x');
    // Reset so that only the four SetFlowControl calls below are counted.
    port.line = 0;
    // fcNone clears the RTS and CTS parts but leaves DTR and the XON character as they were.
    f.SetFlowControl(fcNone);
    EXPECT_EQ(f.FlowControl(), fcNone);
    EXPECT_EQ(f.ControlDTR(), dtrHandshake) << "DTR is never touched";
    EXPECT_EQ(f.XonChar(), 'x');
    f.SetFlowControl(fcSoftware);
    EXPECT_TRUE(f.XonXoffIn() && f.XonXoffOut());
    // fcCustom leaves every part as fcSoftware set it.
    f.SetFlowControl(fcCustom);
    EXPECT_EQ(f.FlowControl(), fcSoftware) << "custom changes nothing";
    f.SetFlowControl(fcSoftware);
    EXPECT_EQ(port.line, 4) << "every write re-applies once, even custom or unchanged";
}

TEST(SettingsGroups, AssignCopiesSameClassWithoutReapplyingAndRefusesOthers) {
    CountingPort port;
    // This group has no port, so its setters re-apply nothing.
    TComParity other;
    other.SetBits(prMark);
    other.SetReplace(true);
    other.SetReplaceChar('?');
    port.Parity().Assign(other);
    EXPECT_EQ(port.Parity().Bits(), prMark);
    EXPECT_EQ(port.Parity().ReplaceChar(), '?');
    EXPECT_EQ(port.Parity().Owner(), &port) << "the owner stays";
    EXPECT_EQ(port.line, 0);
    port.SetParity(other);
    EXPECT_EQ(port.line, 1) << "assigning a group to the port re-applies it";
    try {
        // Groups of different classes refuse to copy, with an EConvertError naming both classes.
        port.Buffer().Assign(other);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TComParity to a TComBuffer");
    }
}
