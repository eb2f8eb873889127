// The Firebird client library, loaded when a connection first needs it.

#include <gtest/gtest.h>

#include "platform/shared_library.h"
#include "store/database_error.h"
#include "store/fb_master.h"
#include "store/ib_database.h"

namespace {

// A name the loader cannot find leaves Loaded false and a non-empty system reason in Error, and
// every symbol lookup yields null.
TEST(ClientLibrary, ALibraryThatIsNotThereIsReportedWithTheSystemsReason) {
    TSharedLibrary library;
    EXPECT_FALSE(library.Load("talvo-no-such-library"));
    EXPECT_FALSE(library.Loaded());
    EXPECT_FALSE(library.Error().empty());
    EXPECT_EQ(library.Symbol("fb_get_master_interface"), nullptr);
}

// Skipped where the real client loads, since Connect would then not fail on the library. The
// EDatabaseError names the library file and what to install, and the database stays unconnected.
TEST(ClientLibrary, WithoutTheClientAConnectionNamesTheLibraryAndWhatToInstall) {
    if (TSharedLibrary probe; probe.Load(FbClientLibraryName()))
        GTEST_SKIP() << FbClientLibraryName() << " is installed on this machine";
    TIBDatabase db;
    db.SetDatabaseName("MV.GDB");
    try {
        db.Connect();
        FAIL() << "connected without a client library";
    } catch (const EDatabaseError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(FbClientLibraryName()), std::string::npos) << message;
        EXPECT_NE(message.find("Firebird 3 client"), std::string::npos) << message;
    }
    EXPECT_FALSE(db.Connected());
}

}  // namespace
