// The connection-string forms, split only as far as naming a host and port in errors needs.
#include <gtest/gtest.h>

#include "store/database_location.h"

namespace {

// Each case gives the expected host, port and path for one text under one path style. The port is
// empty unless a host/port form is used, and Remote() is expected to be true exactly when the host
// is non-empty.
TEST(DatabaseLocation, SplitsTheServerFormsAndLeavesLocalPathsWhole) {
    constexpr TPathStyle posix = TPathStyle::kPosix, windows = TPathStyle::kWindows;
    struct Case {
        const char* text;
        TPathStyle style;
        const char* host;
        const char* port;
        const char* path;
    };
    // Forms: host:path and host/port:path. A bracketed IPv6 host loses its brackets. An empty host
    // (":/srv/MV.GDB") or an empty path ("db-server:") leaves the whole text as a local path. A
    // colon after a slash ("/mnt/a:b") stays part of the local path.
    const Case cases[] = {
        {"/srv/talvo/MV.GDB", posix, "", "", "/srv/talvo/MV.GDB"},
        {"MV.GDB", posix, "", "", "MV.GDB"},
        {"shop/MV.GDB", posix, "", "", "shop/MV.GDB"},
        {"/mnt/a:b/MV.GDB", posix, "", "", "/mnt/a:b/MV.GDB"},
        {"db-server:/srv/talvo/MV.GDB", posix, "db-server", "", "/srv/talvo/MV.GDB"},
        {"127.0.0.1/3051:/srv/talvo/MV.GDB", posix, "127.0.0.1", "3051", "/srv/talvo/MV.GDB"},
        {"db-server/gds_db:talvo", posix, "db-server", "gds_db", "talvo"},
        {"db-server:talvo", posix, "db-server", "", "talvo"},
        {"[::1]/3051:/srv/MV.GDB", posix, "::1", "3051", "/srv/MV.GDB"},
        {"[::1]:/srv/MV.GDB", posix, "::1", "", "/srv/MV.GDB"},
        {"db-server:", posix, "", "", "db-server:"},
        {":/srv/MV.GDB", posix, "", "", ":/srv/MV.GDB"},
        // A drive letter is Windows' alone: elsewhere the library takes it for a host.
        {"C:\\ProgramData\\Talvo\\MV.GDB", windows, "", "", "C:\\ProgramData\\Talvo\\MV.GDB"},
        {"d:/talvo/MV.GDB", windows, "", "", "d:/talvo/MV.GDB"},
        {"C:MV.GDB", windows, "", "", "C:MV.GDB"},
        {"MV.GDB", windows, "", "", "MV.GDB"},
        {"C:\\ProgramData\\Talvo\\MV.GDB", posix, "C", "", "\\ProgramData\\Talvo\\MV.GDB"},
        {"db-server:C:\\Data\\MV.GDB", windows, "db-server", "", "C:\\Data\\MV.GDB"},
        {"10.0.0.5/3051:D:\\MV.GDB", windows, "10.0.0.5", "3051", "D:\\MV.GDB"},
        {"db-server:talvo", windows, "db-server", "", "talvo"},
    };
    for (const Case& c : cases) {
        // The same text can split differently by style: under posix, "C:\ProgramData..." gives
        // host "C", and under windows it is a whole local path.
        const TDatabaseLocation location = ParseDatabaseLocation(c.text, c.style);
        EXPECT_EQ(location.Host, c.host) << c.text;
        EXPECT_EQ(location.Port, c.port) << c.text;
        EXPECT_EQ(location.Path, c.path) << c.text;
        // *c.host != '\0' is the expected Remote(): true only when the case names a host.
        EXPECT_EQ(location.Remote(), *c.host != '\0') << c.text;
    }
}

}  // namespace
