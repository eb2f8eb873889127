// A client library without its embedded engine, as a program meets it: mvdb on a machine where
// the client cannot load the engine and no Firebird server answers.
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "store/fb_engine.h"
#include "support/file_text.h"
#include "support/run_process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// A port on loopback that refuses every connection: bound here, never listened on.
class RefusingPort {
  public:
    RefusingPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot bind a port on loopback");
        port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() { close(socket_); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int Number() const { return port_; }

  private:
    int socket_;
    int port_ = 0;
};

// The client's root folder (FIREBIRD) for a test: its firebird.conf sends whatever the client
// hands to a server on this machine to a port that refuses, so that no server the machine may
// run takes it. Without the engine, its plugins.conf gives the engine a module that is not there.
class ClientRoot {
  public:
    ClientRoot(const RefusingPort& port, bool withEngine) {
        SetFileText(folder_.File("firebird.conf"),
                    "RemoteServicePort = " + std::to_string(port.Number()) + "\n");
        if (!withEngine)
            SetFileText(folder_.File("plugins.conf"), "Plugin = Engine12 {\n\tModule = " +
                                                          folder_.File("no-engine-here") + "\n}\n");
    }

    std::vector<std::string> Environment() const {
        return {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "FIREBIRD=" + folder_.Path().string()};
    }

  private:
    TempFolder folder_;
};

const std::string kPluginsFolder = "/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins";

// What the error says when the engine is missing: the engine's file, where it was looked for,
// and the package that brings it.
auto NamesTheEngine() {
    return AllOf(HasSubstr("no embedded engine"), HasSubstr("libEngine12.so"),
                 HasSubstr(kPluginsFolder), HasSubstr("firebird3.0-server-core"));
}

TEST(EngineMissing, ALocalDatabaseNamesTheEngineAndWhatToInstall) {
    const RefusingPort port;
    const ClientRoot client(port, false);
    TempFolder data;
    const std::string path = data.File("MV.GDB");

    const ProcessResult create =
        RunProcess({MVDB_PATH, "create", path, "--password", "pw"}, client.Environment());
    EXPECT_EQ(create.exitStatus, 1) << create.output;
    EXPECT_THAT(create.output, NamesTheEngine());
    EXPECT_THAT(create.output, Not(HasSubstr("server cannot be reached")));
    EXPECT_FALSE(fs::exists(path));

    const ProcessResult read = RunProcess({MVDB_PATH, "journal", path}, client.Environment());
    EXPECT_NE(read.exitStatus, 0) << read.output;
    EXPECT_THAT(read.output, NamesTheEngine());
}

// As on a machine with libfbclient2 alone: the plugins folder holds no engine at all. Only root
// can hide the folder, in a mount namespace of the child's own.
TEST(EngineMissing, AnEmptyPluginsFolderIsAMissingEngine) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hide the plugins folder";
    const RefusingPort port;
    const ClientRoot client(port, true);
    TempFolder empty, data;
    const std::string script = "mount --bind '" + empty.Path().string() + "' '" + kPluginsFolder +
                               "' || exit 99; exec '" MVDB_PATH "' create '" + data.File("MV.GDB") +
                               "' --password pw";
    const ProcessResult create =
        RunProcess({"/usr/bin/unshare", "--mount", "/bin/sh", "-c", script}, client.Environment());
    if (create.exitStatus == 99 || create.output.find("unshare:") != std::string::npos)
        GTEST_SKIP() << "no mount namespace here: " << create.output;
    EXPECT_EQ(create.exitStatus, 1) << create.output;
    EXPECT_THAT(create.output, NamesTheEngine());
}

TEST(EngineMissing, OtherFailuresKeepTheirOwnWords) {
    const RefusingPort port;
    TempFolder data;
    struct Case {
        const char* what;
        bool withEngine;
        std::string location;
        const char* words;
    };
    const Case cases[] = {
        {"a server location, engine or not", false,
         "127.0.0.1/" + std::to_string(port.Number()) + ":" + data.File("MV.GDB"),
         "nothing accepts connections at host \"127.0.0.1\""},
        {"a local file that is not there, with the engine", true, data.File("none/MV.GDB"),
         "the database file is missing or cannot be opened"},
    };
    for (const Case& c : cases) {
        const ClientRoot client(port, c.withEngine);
        const ProcessResult read =
            RunProcess({MVDB_PATH, "journal", c.location}, client.Environment());
        EXPECT_NE(read.exitStatus, 0) << c.what;
        EXPECT_THAT(read.output, AllOf(HasSubstr(c.words), Not(HasSubstr("embedded engine"))))
            << c.what;
    }
}

// In this process the engine of the machine's client is there, in the folder the client names.
TEST(EngineMissing, TheInstalledClientHasItsEngineInItsPluginsFolder) {
    EXPECT_TRUE(EngineLoadable());
    EXPECT_EQ(fs::path(ClientPluginsFolder()), fs::path(kPluginsFolder));
    EXPECT_TRUE(fs::exists(fs::path(ClientPluginsFolder()) / "libEngine12.so"));
}

}  // namespace
