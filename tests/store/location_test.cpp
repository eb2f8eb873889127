// The connection-string forms, split only as far as naming a host and port in errors needs.
#include <gtest/gtest.h>

#include "store/database_location.h"

namespace {

TEST(DatabaseLocation, SplitsTheServerFormsAndLeavesLocalPathsWhole) {
    struct Case {
        const char* text;
        const char* host;
        const char* port;
        const char* path;
    };
    const Case cases[] = {
        {"/srv/talvo/MV.GDB", "", "", "/srv/talvo/MV.GDB"},
        {"MV.GDB", "", "", "MV.GDB"},
        {"shop/MV.GDB", "", "", "shop/MV.GDB"},
        {"/mnt/a:b/MV.GDB", "", "", "/mnt/a:b/MV.GDB"},
        {"db-server:/srv/talvo/MV.GDB", "db-server", "", "/srv/talvo/MV.GDB"},
        {"127.0.0.1/3051:/srv/talvo/MV.GDB", "127.0.0.1", "3051", "/srv/talvo/MV.GDB"},
        {"db-server/gds_db:talvo", "db-server", "gds_db", "talvo"},
        {"db-server:talvo", "db-server", "", "talvo"},
        {"[::1]/3051:/srv/MV.GDB", "::1", "3051", "/srv/MV.GDB"},
        {"[::1]:/srv/MV.GDB", "::1", "", "/srv/MV.GDB"},
        {"db-server:", "", "", "db-server:"},
        {":/srv/MV.GDB", "", "", ":/srv/MV.GDB"},
    };
    for (const Case& c : cases) {
        const TDatabaseLocation location = ParseDatabaseLocation(c.text);
        EXPECT_EQ(location.Host, c.host) << c.text;
        EXPECT_EQ(location.Port, c.port) << c.text;
        EXPECT_EQ(location.Path, c.path) << c.text;
        EXPECT_EQ(location.Remote(), *c.host != '\0') << c.text;
    }
}

}  // namespace
