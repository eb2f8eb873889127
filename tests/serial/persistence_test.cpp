// Saving and loading port settings: the keys and their order, the INI defaults, the registry's
// lack of them, and loading into an open port on virtual devices and pseudo-terminals.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "serial/com_port.h"
#include "support/file_text.h"
#include "support/pty_pair.h"
#include "support/temp_folder.h"
#include "support/virtual_comm.h"

namespace {

// Every stored group at once. A port left at its initial groups saves only the basic keys, Port
// through FlowControl, as the first test shows.
const TStoredProps kAllGroups{spBasic, spFlowControl, spBuffer, spTimeouts, spParity, spOthers};

// Every setting a port stores, for comparing two ports field by field.
struct Snapshot {
    std::string port;
    int baud, custom, stop, data, parity, dtr, rts;
    bool discardNull, check, replace, cts, dsr, dsrSens, txCont, xIn, xOut;
    char eventChar, replaceChar, xon, xoff;
    std::int32_t in, out, ri, rtc, rtm, wtc, wtm;
    // The defaulted comparison checks every member in declaration order, so one EXPECT_EQ on two
    // snapshots catches a difference in any single setting.
    bool operator==(const Snapshot&) const = default;
};

// Aggregate initialisation is positional, so this list must follow the field order of Snapshot
// exactly. A getter moved here without moving its field still compiles wherever the types convert,
// for example a bool into an int, and then compares the wrong settings.
Snapshot Take(TCustomComPort& p) {
    auto& f = p.FlowControl();
    auto& t = p.Timeouts();
    return {p.Port(),
            p.BaudRate(),
            p.CustomBaudRate(),
            p.StopBits(),
            p.DataBits(),
            p.Parity().Bits(),
            f.ControlDTR(),
            f.ControlRTS(),
            p.DiscardNull(),
            p.Parity().Check(),
            p.Parity().Replace(),
            f.OutCTSFlow(),
            f.OutDSRFlow(),
            f.DSRSensitivity(),
            f.TxContinueOnXoff(),
            f.XonXoffIn(),
            f.XonXoffOut(),
            p.EventChar(),
            p.Parity().ReplaceChar(),
            f.XonChar(),
            f.XoffChar(),
            p.Buffer().InputSize(),
            p.Buffer().OutputSize(),
            t.ReadInterval(),
            t.ReadTotalConstant(),
            t.ReadTotalMultiplier(),
            t.WriteTotalConstant(),
            t.WriteTotalMultiplier()};
}

// A value other than the initial one in every stored setting.
void SetEverything(TCustomComPort& p) {
    p.SetPort("/dev/ttyUSB3");
    // With brCustom the save also writes CustomBaudRate. Here 250000 is written, which the
    // registry test shows as dword:0003d090.
    p.SetBaudRate(brCustom);
    p.SetCustomBaudRate(250000);
    p.SetStopBits(sbOne5StopBits);
    p.SetDataBits(dbSeven);
    p.SetDiscardNull(true);
    p.SetEventChar('\n');
    p.Parity().SetBits(prMark);
    p.Parity().SetCheck(true);
    p.Parity().SetReplace(true);
    p.Parity().SetReplaceChar('#');
    // Input and output get different sizes, 4096 and 2048, so a load that swapped Buffer.InputSize
    // and Buffer.OutputSize would fail the comparison.
    p.Buffer().SetInputSize(4096);
    p.Buffer().SetOutputSize(2048);
    // The five timeouts get distinct values, 5, 7, 11, 13 and 17, so any two read back into each
    // other's field show up.
    p.Timeouts().SetReadInterval(5);
    p.Timeouts().SetReadTotalConstant(7);
    p.Timeouts().SetReadTotalMultiplier(11);
    p.Timeouts().SetWriteTotalConstant(13);
    p.Timeouts().SetWriteTotalMultiplier(17);
    auto& f = p.FlowControl();
    f.SetControlRTS(rtsToggle);
    f.SetControlDTR(dtrHandshake);
    f.SetDSRSensitivity(true);
    f.SetOutCTSFlow(true);
    f.SetOutDSRFlow(true);
    f.SetTxContinueOnXoff(true);
    f.SetXonXoffIn(true);
    f.SetXonXoffOut(true);
    // The save writes each flow character as '#' plus its decimal code. '\xC8' becomes #200 and '
    // ' becomes #32, which the round-trip test checks.
    f.SetXoffChar('\xC8');
    f.SetXonChar(' ');
}

// Both ports share the section name ComPort, so one can save and the other load the same section.
// The temporary folder gives each test fresh files.
class PortSettingsStore : public ::testing::Test {
  protected:
    void SetUp() override {
        for (TComPort* p : {&port, &other}) {
            // The name is the INI section. Renaming a port makes the next save write a new section
            // under the new name.
            p->SetName("ComPort");
            p->SetEvents({});  // no event thread: nothing here needs one
        }
    }
    // The keys of the file in the order they stand.
    std::vector<std::string> IniKeys() {
        // The text before the first '=' of each line is a key. Section headers have no '=' and are
        // skipped, and a key saved twice would appear twice.
        std::vector<std::string> keys;
        std::istringstream in(FileText(ini));
        for (std::string line; std::getline(in, line);)
            if (auto eq = line.find('='); eq != std::string::npos)
                keys.push_back(line.substr(0, eq));
        return keys;
    }
    // The folder is declared before ini and reg because members initialise in declaration order,
    // and both of them call folder.File.
    TempFolder folder;
    std::string ini = folder.File("port.ini");
    std::string reg = folder.File("settings.reg");
    TComPort port;
    TComPort other;
};

}  // namespace

TEST_F(PortSettingsStore, ABasicSaveWritesItsKeysAndTheCustomSpeedOnlyWhenUsed) {
    // The custom speed is set but unused. The first save must leave it out, and the second save,
    // after brCustom, must write it right after BaudRate.
    port.SetBaudRate(br115200);
    port.SetCustomBaudRate(250000);
    TIniFile file(ini);
    port.SaveToIni(file);
    EXPECT_EQ(FileText(ini),
              "[ComPort]\nPort=COM1\nBaudRate=115200\nStopBits=1\nDataBits=8\nParity=None\n"
              "FlowControl=None\n");

    port.SetBaudRate(brCustom);
    // After the rename the same file keeps [ComPort] and gains [Line2], so the check looks only at
    // the text from [Line2] onward.
    port.SetName("Line2");
    port.SaveToIni(file);
    EXPECT_EQ(FileText(ini).substr(FileText(ini).find("[Line2]")),
              "[Line2]\nPort=COM1\nBaudRate=Custom\nCustomBaudRate=250000\nStopBits=1\n"
              "DataBits=8\nParity=None\nFlowControl=None\n");
}

TEST_F(PortSettingsStore, ASaveThatFailsHalfWayStoresNothing) {
    // The file is rewritten before each case because the loop reuses it, and each save must leave
    // it exactly as it was.
    const std::string original = "[ComPort]\nPort=COM7\n";
    port.SetStoredProps(kAllGroups);
    struct Case {
        const char* name;
        std::string portName;
        rlim_t fileLimit;
    };
    // In the first case a newline in the port name would add a forged BaudRate line, with no size
    // limit so only the content can fail the save. In the second, the limit allows 16 bytes past
    // the original size, so the write runs out of room partway through.
    const Case cases[] = {{"a name that would forge keys", "COM2\nBaudRate=300", RLIM_INFINITY},
                          {"the disk fills up", "COM2", original.size() + 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFileText(ini, original);
        port.SetPort(c.portName);
        TIniFile file(ini);
        {
            // The limit lives in this block only, so the file and object reads after it run
            // without a size limit.
            FileSizeLimit limit(c.fileLimit);
            EXPECT_THROW(port.SaveToIni(file), EIniFileException);
        }
        EXPECT_EQ(FileText(ini), original);
        // The TIniFile object must still report the old COM7 after the failed save, not only the
        // file on disk.
        EXPECT_EQ(file.ReadString("ComPort", "Port", ""), "COM7") << "the object forgot it too";
    }
}

TEST_F(PortSettingsStore, EveryGroupIsWrittenInItsOrderAndReadsBackWhole) {
    SetEverything(port);
    port.SetStoredProps(kAllGroups);
    TIniFile file(ini);
    port.SaveToIni(file);
    // This is the save order, not alphabetical and not Snapshot order. Buffer.OutputSize comes
    // before InputSize, ControlRTS before ControlDTR, and XoffChar before XonChar.
    const std::vector<std::string> order = {"Port",
                                            "BaudRate",
                                            "CustomBaudRate",
                                            "StopBits",
                                            "DataBits",
                                            "Parity",
                                            "FlowControl",
                                            "EventChar",
                                            "DiscardNull",
                                            "Parity.Check",
                                            "Parity.Replace",
                                            "Parity.ReplaceChar",
                                            "Buffer.OutputSize",
                                            "Buffer.InputSize",
                                            "Timeouts.ReadInterval",
                                            "Timeouts.ReadTotalConstant",
                                            "Timeouts.ReadTotalMultiplier",
                                            "Timeouts.WriteTotalConstant",
                                            "Timeouts.WriteTotalMultiplier",
                                            "FlowControl.ControlRTS",
                                            "FlowControl.ControlDTR",
                                            "FlowControl.DSRSensitivity",
                                            "FlowControl.OutCTSFlow",
                                            "FlowControl.OutDSRFlow",
                                            "FlowControl.TxContinueOnXoff",
                                            "FlowControl.XonXoffIn",
                                            "FlowControl.XonXoffOut",
                                            "FlowControl.XoffChar",
                                            "FlowControl.XonChar"};
    // Comparing the whole vector catches a missing, extra or moved key, not only a wrong value.
    EXPECT_EQ(IniKeys(), order);
    EXPECT_NE(FileText(ini).find("FlowControl.XoffChar=#200\nFlowControl.XonChar=#32\n"),
              std::string::npos);

    // The second port starts from its initial settings, so equal snapshots mean every field
    // travelled through the file.
    other.SetStoredProps(kAllGroups);
    other.LoadFromIni(file);
    EXPECT_EQ(Take(other), Take(port));

    // The same through the registry object.
    TRegistry registry(reg);
    // True lets OpenKey create the key path in the file backing this registry.
    ASSERT_TRUE(registry.OpenKey("Software\\Talvo\\ComPort", true));
    port.SaveToRegistry(registry);
    // No name is set on the third port. Its registry values are read directly from the open key,
    // where the save put them.
    TComPort third;
    third.SetStoredProps(kAllGroups);
    third.LoadFromRegistry(registry);
    EXPECT_EQ(Take(third), Take(port));
}

TEST_F(PortSettingsStore, MissingIniKeysKeepTheSettingsButACustomSpeedFallsTo9600) {
    SetEverything(port);
    // The speed is set to 115200 before loading, so the brCustom that comes back can only have
    // come from the file.
    port.SetBaudRate(br115200);
    port.SetStoredProps(kAllGroups);
    Snapshot before = Take(port);
    // The file has BaudRate=Custom but no CustomBaudRate. Every other setting must keep its value
    // from SetEverything, and only the custom speed drops from 250000 to 9600.
    SetFileText(ini, "[ComPort]\nBaudRate=Custom\n");
    TIniFile file(ini);
    port.LoadFromIni(file);
    before.baud = brCustom;
    before.custom = 9600;
    EXPECT_EQ(Take(port), before);
    EXPECT_EQ(FileText(ini), "[ComPort]\nBaudRate=Custom\n") << "loading writes nothing";
}

TEST_F(PortSettingsStore, IniTextsAreReadByTheParseRules) {
    struct Case {
        const char* line;
        bool start;
        bool expected;
    };
    // Only YES in any letter case is True; an unknown speed is 9600, without an error.
    for (const Case& c : {Case{"DiscardNull=True", true, false}, Case{"DiscardNull=1", true, false},
                          Case{"DiscardNull=yEs", false, true}}) {
        SCOPED_TRACE(c.line);
        // 115201 is not one of the speeds, so it must read as 9600 with no error in every case.
        SetFileText(ini, std::string("[ComPort]\nBaudRate=115201\n") + c.line + "\n");
        // The speed is reset on each pass so that each pass's 9600 comes from its own load.
        port.SetBaudRate(br115200);
        port.SetDiscardNull(c.start);
        // DiscardNull is loaded only because the others group is included along with the basic
        // one.
        port.SetStoredProps({spBasic, spOthers});
        TIniFile file(ini);
        port.LoadFromIni(file);
        EXPECT_EQ(port.DiscardNull(), c.expected);
        EXPECT_EQ(port.BaudRate(), br9600);
    }
}

TEST_F(PortSettingsStore, FlowControlSurvivesARoundTripWhateverTheSummaryReads) {
    struct Case {
        const char* name;
        void (*setup)(TComFlowControl&);
        // The summary is the FlowControl key the save writes. Whatever it reads, the loaded port
        // must end up with the same detailed flow fields.
        const char* summary;
    };
    const Case cases[] = {
        {"hardware, DTR handshake",
         [](TComFlowControl& f) {
             f.SetFlowControl(fcHardware);
             f.SetControlDTR(dtrHandshake);
         },
         "Hardware"},
        {"software, other characters",
         [](TComFlowControl& f) {
             f.SetFlowControl(fcSoftware);
             f.SetXonChar('Q');
             f.SetXoffChar('\0');
         },
         "Software"},
        {"none, every other field set",
         [](TComFlowControl& f) {
             f.SetOutDSRFlow(true);
             f.SetDSRSensitivity(true);
             f.SetTxContinueOnXoff(true);
             f.SetControlDTR(dtrEnable);
         },
         "None"},
        {"custom: RTS toggled, input XON/XOFF only",
         [](TComFlowControl& f) {
             f.SetControlRTS(rtsToggle);
             f.SetXonXoffIn(true);
             f.SetOutCTSFlow(true);
         },
         "Custom"},
        {"custom: RTS handshake without CTS",
         [](TComFlowControl& f) { f.SetControlRTS(rtsHandshake); }, "Custom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TComPort saved, loaded;
        saved.SetName("ComPort");
        loaded.SetName("ComPort");
        c.setup(saved.FlowControl());
        // The loading port starts from the opposite settings, so nothing passes by chance.
        SetEverything(loaded);
        // Only the basic and flow-control groups are saved and loaded.
        for (TComPort* p : {&saved, &loaded}) p->SetStoredProps({spBasic, spFlowControl});
        // The file is deleted so each case saves into a file with no section from the previous
        // case.
        std::remove(ini.c_str());
        TIniFile file(ini);
        saved.SaveToIni(file);
        EXPECT_EQ(file.ReadString("ComPort", "FlowControl", ""), c.summary);
        loaded.LoadFromIni(file);
        // Only the flow fields are compared. The loading port keeps its SetEverything values in
        // the groups that are not stored, so whole snapshots would differ.
        Snapshot a = Take(saved), b = Take(loaded);
        EXPECT_EQ(
            std::tie(a.cts, a.dsr, a.dtr, a.rts, a.xOut, a.xIn, a.dsrSens, a.txCont, a.xon, a.xoff),
            std::tie(b.cts, b.dsr, b.dtr, b.rts, b.xOut, b.xIn, b.dsrSens, b.txCont, b.xon,
                     b.xoff));
    }
}

TEST_F(PortSettingsStore, APortKeyLoadedIntoAnOpenPortReopensItOnTheNewDevice) {
    PtyPair first, second;
    ASSERT_TRUE(first.Ok() && second.Ok());
    port.SetPort(first.Path());
    port.OpenPort();
    // The counters are attached after the first open, so only the close and reopen done by the
    // load are counted.
    int closes = 0, opens = 0;
    port.OnAfterClose = [&](TComponent*) { ++closes; };
    port.OnAfterOpen = [&](TComponent*) { ++opens; };
    SetFileText(ini, "[ComPort]\nPort=" + second.Path() + "\n");
    TIniFile file(ini);
    port.LoadFromIni(file);
    EXPECT_TRUE(port.Connected());
    EXPECT_EQ(port.Port(), second.Path());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(opens, 1);
    // WriteText returns the number of bytes written, 7 here, and they must arrive at the second
    // terminal.
    EXPECT_EQ(port.WriteText("GET_ALL"), 7);
    EXPECT_EQ(second.Read(7), "GET_ALL");
    // The first device was let go: another port can take it.
    other.SetPort(first.Path());
    // This open succeeds only if the reload released the first terminal's handle.
    EXPECT_NO_THROW(other.OpenPort());
}

TEST_F(PortSettingsStore, LoadingStopsAtASettingTheOpenDeviceRefuses) {
    // COM1 is the port's initial name, so OpenPort below opens this virtual device.
    auto device = VirtualComDevice::Register("COM1");
    device->RefuseBaudRate(115200, ERROR_INVALID_PARAMETER);
    port.OpenPort();
    SetFileText(ini, "[ComPort]\nBaudRate=115200\nStopBits=2\nDataBits=7\n");
    TIniFile file(ini);
    // BaudRate is applied first and refused, so the StopBits and DataBits keys after it are never
    // applied. The object keeps the refused 115200, and the port stays open.
    EXPECT_THROW(port.LoadFromIni(file), EComPort);
    EXPECT_EQ(port.BaudRate(), br115200) << "the refused value stays in the object";
    EXPECT_EQ(port.StopBits(), sbOneStopBit) << "nothing after it was loaded";
    EXPECT_EQ(port.DataBits(), dbEight);
    EXPECT_TRUE(port.Connected());
    port.ClosePort();
    // The device is unregistered so later tests can register COM1 again.
    VirtualComDevice::Unregister("COM1");
}

TEST_F(PortSettingsStore, TheRegistryStoresTextsAndIntegersInTheOpenKey) {
    port.SetBaudRate(brCustom);
    port.SetCustomBaudRate(250000);
    port.SetStoredProps({spBasic, spBuffer});
    TRegistry registry(reg);
    ASSERT_TRUE(registry.OpenKey("Software\\Talvo\\ComPort", true));
    port.SaveToRegistry(registry);
    // A REGEDIT4 export lists each parent of the key as its own section. Texts are quoted, and
    // integers are dwords in hex: 250000 is 0003d090 and the 1024-byte buffers are 00000400. Only
    // CustomBaudRate and the buffer sizes are integers.
    EXPECT_EQ(FileText(reg),
              "REGEDIT4\n\n[HKEY_CURRENT_USER]\n\n[HKEY_CURRENT_USER\\Software]\n\n"
              "[HKEY_CURRENT_USER\\Software\\Talvo]\n\n"
              "[HKEY_CURRENT_USER\\Software\\Talvo\\ComPort]\n"
              "\"Port\"=\"COM1\"\n\"BaudRate\"=\"Custom\"\n\"CustomBaudRate\"=dword:0003d090\n"
              "\"StopBits\"=\"1\"\n\"DataBits\"=\"8\"\n\"Parity\"=\"None\"\n"
              "\"FlowControl\"=\"None\"\n\"Buffer.OutputSize\"=dword:00000400\n"
              "\"Buffer.InputSize\"=dword:00000400\n");
}

TEST_F(PortSettingsStore, MissingRegistryTextsReadEmptyAndMissingIntegersFail) {
    SetEverything(port);
    port.SetBaudRate(br115200);
    port.SetStoredProps({spBasic, spOthers});
    TRegistry registry(reg);
    // The key is newly created and empty, so every text value reads as an empty string.
    ASSERT_TRUE(registry.OpenKey("Software\\Talvo\\Empty", true));
    port.LoadFromRegistry(registry);
    EXPECT_EQ(port.Port(), "");
    // An empty text falls back to each setting's default: 9600, one stop bit, eight data bits, no
    // parity, event character 0 and DiscardNull false.
    EXPECT_EQ(port.BaudRate(), br9600);
    EXPECT_EQ(port.StopBits(), sbOneStopBit);
    EXPECT_EQ(port.DataBits(), dbEight);
    EXPECT_EQ(port.Parity().Bits(), prNone);
    // A Custom summary changes no flow field here, so the rtsToggle from SetEverything survives.
    // The flow-control group is not loaded.
    EXPECT_EQ(port.FlowControl().ControlRTS(), rtsToggle) << "an empty summary is Custom";
    EXPECT_EQ(port.EventChar(), 0);
    EXPECT_FALSE(port.DiscardNull());

    // With BaudRate=Custom the load goes on to read the integer CustomBaudRate. That value is
    // missing, so the load throws an ERegistryException naming it.
    registry.WriteString("BaudRate", "Custom");
    try {
        port.LoadFromRegistry(registry);
        FAIL() << "no exception";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Failed to get data for 'CustomBaudRate'");
    }
    // The load has already stored brCustom when it fails, so a failed load can leave the port
    // partly changed.
    EXPECT_EQ(port.BaudRate(), brCustom) << "set before the failing read";
}

TEST_F(PortSettingsStore, ARegistryValueOfTheWrongTypeFails) {
    struct Case {
        TStoredProps groups;
        const char* name;
        bool writeInteger;
    };
    for (const Case& c :
         {Case{{spBasic}, "Port", true}, Case{{spBuffer}, "Buffer.OutputSize", false}}) {
        SCOPED_TRACE(c.name);
        TRegistry registry(reg);
        // Each case opens its own key, named after its value, so the first case's value is not
        // present in the second case's key.
        ASSERT_TRUE(registry.OpenKey(std::string("\\Software\\Talvo\\") + c.name, true));
        if (c.writeInteger)
            registry.WriteInteger(c.name, 1);
        else
            registry.WriteString(c.name, "1024");
        // Only the group holding the wrong value is loaded, so that value is the one that fails.
        port.SetStoredProps(c.groups);
        try {
            port.LoadFromRegistry(registry);
            // ADD_FAILURE lets the loop go on, so the second case still runs when the first throws
            // nothing.
            ADD_FAILURE() << "no exception";
        } catch (const ERegistryException& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Invalid data type for '") + c.name + "'");
        }
    }
}
