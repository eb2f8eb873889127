/*
 * Checks how port names map to device paths, and how errno values and codes become the error codes
 * and texts that callers see.
 */
#include "platform/posix/device_names.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/last_error.h"

TEST(DeviceNames, MapPortNamesToPaths) {
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"\\\\.\\COM1", "/dev/ttyS0"},
        {"\\\\.\\COM3", "/dev/ttyS2"},
        {"com12", "/dev/ttyS11"},
        {"\\\\.\\/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/serial/by-id/x", "/dev/serial/by-id/x"},
        {"\\\\.\\ttyACM0", "/dev/ttyACM0"},
        {"COM", "/dev/COM"},
        {"COMx1", "/dev/COMx1"},
    };
    for (const auto& c : cases) EXPECT_EQ(DevicePath(c.name), c.path) << c.name;
}

TEST(LastError, ErrnoMapsToTheCodesCallersTest) {
    EXPECT_EQ(ErrnoToWinError(ENOENT), 2u);
    EXPECT_EQ(ErrnoToWinError(EBUSY), 5u);
    EXPECT_EQ(ErrnoToWinError(EACCES), 5u);
    EXPECT_EQ(ErrnoToWinError(EIO), 31u);
    EXPECT_EQ(ErrnoToWinError(EINVAL), 87u);
    SetLastError(1234);
    EXPECT_EQ(GetLastError(), 1234u);
    EXPECT_EQ(SysErrorMessage(2),
              "System Error.  Code: 2.\nThe system cannot find the file specified.");
    // Code 0 has no system text of its own and gets a generic one.
    EXPECT_EQ(SysErrorMessage(0), "System Error.  Code: 0.\nA call to an OS function failed");
}
