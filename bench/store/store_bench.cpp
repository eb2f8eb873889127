// Start-up's database work against isql-fb doing the same two selects on the same file.
//
//   store_bench [RUNS]          builds a settings database with 1,000 profiles in a temporary
//                               folder and prints the median times of the three ways below
//   store_bench --read PATH     one start-up read in a fresh process (used by the above)
//   store_bench --server [RUNS] the same start-up read in-process through a Firebird server on
//                               loopback (started here, as the tests start theirs) next to
//                               the embedded engine, each on its own copy of the data
//
// "in-process" attaches, reads all parameters and all profiles as start-up does, detaches;
// "own process" is the same in a fresh process, the fair match for isql-fb's whole run.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "store/settings_schema.h"
#include "store/statements.h"
#include "store/table_access.h"
#include "support/firebird_server.h"
#include "support/temp_folder.h"
#include "text/numtext.h"

extern char** environ;

namespace {

constexpr int kProfiles = 1000;

// Start-up's reads: every parameter (key and value as text) and every profile (name as text,
// length as a floating value). Returns the number of rows read.
int StartupRead(const std::string& path) {
    TIBDatabase database;
    TIBTransaction transaction(database);
    TIBQuery query(database, transaction);
    database.SetDatabaseName(path);
    database.Connect();
    int rows = 0;
    std::size_t bytes = 0;
    long double total = 0;
    ReadTable(query, kSelectParameters, [&](TIBQuery& q) {
        bytes += q.Fields(0).AsString().size() + q.Fields(1).AsString().size();
        ++rows;
    });
    ReadTable(query, kSelectProfiles, [&](TIBQuery& q) {
        bytes += q.Fields(0).AsString().size();
        total += q.Fields(1).AsFloat();
        ++rows;
    });
    database.Disconnect();
    return bytes > 0 && total > 0 ? rows : -1;
}

void AddProfiles(const std::string& path, int count) {
    TIBDatabase database;
    TIBTransaction transaction(database);
    TIBQuery query(database, transaction);
    database.SetDatabaseName(path);
    database.Connect();
    transaction.StartTransaction();
    query.SetSQL(kInsertProfile);
    for (int i = 0; i < count; ++i) {
        query.SetParams({"Profile " + std::to_string(i), FormatGeneral(5 + i * 0.25, '.')});
        query.ExecSQL();
    }
    transaction.Commit();
}

int Spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failed = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double MillisecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "store_bench: %s failed\n", what);
        std::exit(1);
    }
}

int Compare(int runs) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("talvo-store-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "MV.GDB").string();
    const std::string script = (folder / "startup.sql").string();
    TNewDatabaseOptions options;
    options.Password = "bench";
    CreateSettingsDatabase(path, options);
    AddProfiles(path, kProfiles - static_cast<int>(SampleProfiles().size()));
    std::ofstream(script) << kSelectParameters << ";\n" << kSelectProfiles << ";\n";

    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const int expectedRows = static_cast<int>(ParameterDefaults().size()) + kProfiles;
    Require(StartupRead(path) == expectedRows, "start-up read");
    Require(Spawn({self, "--read", path}) == 0, "own process");
    Require(Spawn({"/usr/bin/isql-fb", "-q", "-i", script, path}) == 0, "isql-fb");

    std::vector<double> inProcess, ownProcess, isql;
    for (int i = 0; i < runs; ++i) {  // interleaved, so drift hits all three alike
        inProcess.push_back(MillisecondsOf([&] { StartupRead(path); }));
        ownProcess.push_back(MillisecondsOf([&] { Spawn({self, "--read", path}); }));
        isql.push_back(MillisecondsOf([&] {
            Spawn({"/usr/bin/isql-fb", "-q", "-i", script, path});
        }));
    }
    std::filesystem::remove_all(folder);

    std::printf("start-up read of %d parameters + %d profiles, median of %d runs\n",
                static_cast<int>(ParameterDefaults().size()), kProfiles, runs);
    std::printf("  in-process (attach, two reads, detach): %8.2f ms\n", Median(inProcess));
    std::printf("  own process, whole run:                 %8.2f ms\n", Median(ownProcess));
    std::printf("  isql-fb, whole run:                     %8.2f ms\n", Median(isql));
    return 0;
}

// Start-up's read through the server and through the embedded engine; then the two reads alone
// on a connection already made, which is what a reload in the settings window costs.
int CompareServer(int runs) {
    FirebirdServer server;
    server.UseAsClient();
    TempFolder folder;
    const std::string embedded = folder.File("MV.GDB");
    const std::string remote = server.Location("MV.GDB");
    TNewDatabaseOptions options;
    options.Password = "bench";
    for (const std::string& location : {embedded, remote}) {
        CreateSettingsDatabase(location, options);
        AddProfiles(location, kProfiles - static_cast<int>(SampleProfiles().size()));
    }
    const int expectedRows = static_cast<int>(ParameterDefaults().size()) + kProfiles;
    Require(StartupRead(embedded) == expectedRows, "embedded read");
    Require(StartupRead(remote) == expectedRows, "server read");

    // Start-up first, with nothing else attached: the embedded engine starts and stops with
    // each run as it does in a starting station, and the server opens the file each time.
    std::vector<double> startEmbedded, startRemote;
    for (int i = 0; i < runs; ++i) {  // interleaved, so drift hits both alike
        startEmbedded.push_back(MillisecondsOf([&] { StartupRead(embedded); }));
        startRemote.push_back(MillisecondsOf([&] { StartupRead(remote); }));
    }

    struct Held {
        explicit Held(const std::string& location) {
            database.SetDatabaseName(location);
            database.Connect();
        }
        void Reads() {
            ReadTable(query, kSelectParameters, [](TIBQuery& q) { q.Fields(1).AsString(); });
            ReadTable(query, kSelectProfiles, [](TIBQuery& q) { q.Fields(1).AsFloat(); });
        }
        TIBDatabase database;
        TIBTransaction transaction{database};
        TIBQuery query{database, transaction};
    } heldEmbedded(embedded), heldRemote(remote);

    std::vector<double> readsEmbedded, readsRemote;
    for (int i = 0; i < runs; ++i) {
        readsEmbedded.push_back(MillisecondsOf([&] { heldEmbedded.Reads(); }));
        readsRemote.push_back(MillisecondsOf([&] { heldRemote.Reads(); }));
    }
    std::printf("start-up read of %d parameters + %d profiles, median of %d runs\n",
                static_cast<int>(ParameterDefaults().size()), kProfiles, runs);
    std::printf("                                        embedded   server (loopback)\n");
    std::printf("  attach, two reads, detach:          %8.2f ms   %8.2f ms\n",
                Median(startEmbedded), Median(startRemote));
    std::printf("  two reads on a held connection:     %8.2f ms   %8.2f ms\n",
                Median(readsEmbedded), Median(readsRemote));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::string(argv[1]) == "--read") return StartupRead(argv[2]) > 0 ? 0 : 1;
        if (argc >= 2 && std::string(argv[1]) == "--server")
            return CompareServer(argc > 2 ? std::max(1, std::atoi(argv[2])) : 21);
        return Compare(argc > 1 ? std::max(1, std::atoi(argv[1])) : 21);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "store_bench: %s\n", e.what());
        return 1;
    }
}
