// The port's settings in the system's registry and in an INI file through the system's profile
// functions.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/win/windows_api.h"
#include "serial/com_port.h"

namespace {

// Sets values that differ from a fresh port's defaults, so a round trip that lost any of them
// would show.
void Configure(TComPort& port) {
    port.SetPort("COM7");
    port.SetBaudRate(br57600);
    port.SetDataBits(dbSeven);
    port.Parity().SetBits(prEven);
    port.SetStopBits(sbTwoStopBits);
    port.Timeouts().SetReadTotalConstant(250);
}

void ExpectConfigured(TComPort& port) {
    EXPECT_EQ(port.Port(), "COM7");
    EXPECT_EQ(port.BaudRate(), br57600);
    EXPECT_EQ(port.DataBits(), dbSeven);
    EXPECT_EQ(port.Parity().Bits(), prEven);
    EXPECT_EQ(port.StopBits(), sbTwoStopBits);
    EXPECT_EQ(port.Timeouts().ReadTotalConstant(), 250);
}

TEST(WindowsStores, PortSettingsRoundTripThroughTheRegistry) {
    const std::string key = "Software\\TalvoTest\\ComPort";
    TComPort port;
    Configure(port);
    // Only the listed groups are written. The loading port lists the same ones so that it reads
    // them back.
    port.SetStoredProps({spBasic, spParity, spTimeouts});
    {
        // The block ends this registry object before a second one reads the key.
        TRegistry registry("");
        ASSERT_TRUE(registry.OpenKey("\\" + key, true));
        port.SaveToRegistry(registry);
        EXPECT_EQ(registry.ReadString("Port"), "COM7");
        // Port is written as a string value, so reading it as an integer throws.
        EXPECT_THROW(registry.ReadInteger("Port"), ERegistryException);
    }
    TComPort loaded;
    loaded.SetStoredProps({spBasic, spParity, spTimeouts});
    TRegistry registry("");
    ASSERT_TRUE(registry.KeyExists("\\" + key));
    // false opens the key without creating it, after KeyExists has shown that the save made it.
    ASSERT_TRUE(registry.OpenKey("\\" + key, false));
    loaded.LoadFromRegistry(registry);
    ExpectConfigured(loaded);
    // Removes the whole test tree from the current user's hive, so the next run starts without it.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\TalvoTest");
}

TEST(WindowsStores, PortSettingsRoundTripThroughAnIniFile) {
    char folder[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, folder), 0u);
    const std::string path = std::string(folder) + "talvo-port-test.ini";
    // Removes any leftover file, so the save starts from nothing.
    std::remove(path.c_str());
    TComPort port;
    Configure(port);
    // The port's name is the INI section its settings go under.
    port.SetName("ComPort1");
    port.SetStoredProps({spBasic, spParity, spTimeouts});
    {
        TIniFile file(path);
        port.SaveToIni(file);
        EXPECT_TRUE(file.SectionExists("ComPort1"));
        EXPECT_EQ(file.ReadString("ComPort1", "Port", "?"), "COM7");
        // A missing key gives back the default that was passed.
        EXPECT_EQ(file.ReadString("ComPort1", "NoSuchKey", "?"), "?");
        // A value holding a line break is refused with an exception rather than written.
        EXPECT_THROW(file.WriteString("ComPort1", "Port", "two\nlines"), EIniFileException);
    }
    TComPort loaded;
    loaded.SetName("ComPort1");
    loaded.SetStoredProps({spBasic, spParity, spTimeouts});
    TIniFile file(path);
    loaded.LoadFromIni(file);
    ExpectConfigured(loaded);
    std::remove(path.c_str());
}

}  // namespace
