/*
 * Runs a private Firebird server out of a temporary folder that mirrors the installation root but
 * has its own firebird.conf, an empty databases.conf, a lock folder and a data folder. The
 * constructor builds the folder and writes the configuration for a free loopback port. It makes
 * the security database once through isql-fb, then forks the server and waits until the port
 * accepts connections; a start that fails is tried again on a new port, three tries in all. Kill
 * and Start may be called again later and reuse the same port and folder. Clients reach databases
 * through Location with SYSDBA and the made-up password.
 */
#include "support/firebird_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <thread>

#include "store/fb_master.h"
#include "support/file_text.h"
#include "support/run_process.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kServer = "/usr/sbin/firebird";
constexpr const char* kIsql = "/usr/bin/isql-fb";
constexpr const char* kSecuritySql = "/usr/share/firebird/3.0/security.sql";
// How long Start waits, in 20 ms steps, for the port to accept a connection.
constexpr int kStartMs = 20000;

// The server's own user when we are root and it exists; otherwise we run it ourselves.
uid_t ServerUser() {
    // As root, the server runs as `firebird` when that user exists, and as uid 0 otherwise.
    if (geteuid() != 0) return geteuid();
    const passwd* entry = getpwnam("firebird");
    return entry ? entry->pw_uid : 0;
}

// A loopback port nothing listens on at this moment.
int FreePort() {
    // The address's port is zero, so the kernel picks a free one and getsockname reads it back.
    // The socket is closed before the server binds the port, so another process can take it
    // meanwhile.
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(s);
        throw std::runtime_error("no free loopback port");
    }
    close(s);
    return ntohs(address.sin_port);
}

bool Accepts(int port) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return ok;
}

std::string MadeUpPassword() {
    std::random_device random;
    std::string password = "T";
    // A leading T and 15 characters from a 31-character alphabet give 16 characters in all.
    for (int i = 0; i < 15; ++i) password += "abcdefghjkmnpqrstuvwxyz23456789"[random() % 31];
    return password;
}

void GiveTo(const fs::path& path, uid_t user) {
    // Without root the files already belong to the user the server runs as. The group is the
    // user's primary group, or the uid's number when the user is unknown.
    if (geteuid() != 0) return;
    const passwd* entry = getpwuid(user);
    if (chown(path.c_str(), user, entry ? entry->pw_gid : user) != 0)
        throw std::runtime_error("cannot hand " + path.string() + " to the server's user");
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";  // paths and passwords made here hold no quote
}

}  // namespace

FirebirdServer::FirebirdServer() : user_(ServerUser()), password_(MadeUpPassword()) {
    dataDir_ = folder_.File("data");
    fs::create_directory(dataDir_);
    fs::create_directory(folder_.File("lock"));
    // The folder, data and lock must belong to the server's user before isql-fb or the server run
    // as that user.
    for (const char* path : {"", "data", "lock"}) GiveTo(folder_.Path() / path, user_);
    // Everything of the installation but the configuration is shared: messages, plugins, ...
    // The character sets are copied: the engine does not take its character set module
    // through a link.
    const fs::path root = FbMaster()->getConfigManager()->getRootDirectory();
    for (const auto& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename();
        if (name == "intl")
            fs::copy(entry.path(), folder_.Path() / name, fs::copy_options::recursive);
        else if (name != "firebird.conf" && name != "databases.conf")
            fs::create_symlink(entry.path(), folder_.Path() / name);
    }
    // The empty databases.conf takes the place of the installation's, which is neither linked nor
    // copied.
    SetFileText(folder_.File("databases.conf"), "");
    // pid_ stays -1 until a Start succeeds, which ends the loop. The security database is made
    // only once, because its path does not depend on the port; later attempts only rewrite
    // firebird.conf.
    for (int attempt = 0; attempt < 3 && pid_ < 0; ++attempt) {
        port_ = FreePort();
        WriteConfiguration();
        if (attempt == 0) MakeSecurityDatabase();
        try {
            Start();
        } catch (const std::runtime_error&) {
            if (attempt == 2) throw;  // another process took the port meanwhile: try another
        }
    }
}

FirebirdServer::~FirebirdServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // The server gets up to 5 s, checked every 10 ms, to end after SIGTERM before Kill sends
    // SIGKILL.
    for (int waited = 0; waited < 5000; waited += 10) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Kill();
}

std::string FirebirdServer::File(const std::string& name) const {
    return (fs::path(dataDir_) / name).string();
}

std::string FirebirdServer::Location(const std::string& name) const {
    return "127.0.0.1/" + std::to_string(port_) + ":" + File(name);
}

std::vector<std::string> FirebirdServer::ClientEnvironment() const {
    return {"ISC_USER=SYSDBA", "ISC_PASSWORD=" + password_};
}

void FirebirdServer::UseAsClient() const {
    setenv("ISC_USER", "SYSDBA", 1);
    setenv("ISC_PASSWORD", password_.c_str(), 1);
}

std::vector<std::string> FirebirdServer::ServerEnvironment() const {
    // These four variables are the server's whole environment. FIREBIRD makes it read the folder's
    // firebird.conf, and nothing of the test's own environment reaches it.
    return {"FIREBIRD=" + folder_.Path().string(), "FIREBIRD_LOCK=" + folder_.File("lock"),
            "FIREBIRD_TMP=" + folder_.File("lock"), "PATH=/usr/sbin:/usr/bin:/bin"};
}

void FirebirdServer::WriteConfiguration() const {
    SetFileText(folder_.File("firebird.conf"),
                "RemoteServicePort = " + std::to_string(port_) +
                    "\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = " +
                    folder_.File("security3.fdb") + "\n");
}

void FirebirdServer::MakeSecurityDatabase() const {
    // Made by the embedded engine while no server uses the file, under this configuration, so
    // the user is created in this security database and nowhere else.
    const std::string script = folder_.File("security.sql");
    SetFileText(script, "create database " + Quoted(folder_.File("security3.fdb")) + ";\ninput " +
                            Quoted(kSecuritySql) + ";\ncreate or alter user SYSDBA password " +
                            Quoted(password_) + " using plugin Srp;\ncommit;\n");
    const ProcessResult made =
        RunProcess({kIsql, "-q", "-b", "-user", "SYSDBA", "-i", script}, ServerEnvironment(),
                   geteuid() == 0 ? std::optional<uid_t>(user_) : std::nullopt);
    fs::remove(script);
    if (made.exitStatus != 0)
        throw std::runtime_error("cannot make the server's security database:\n" + made.output);
}

void FirebirdServer::Start() {
    if (pid_ > 0) return;
    const std::string log = folder_.File("server.log");
    std::vector<std::string> environment = ServerEnvironment();
    // The parent's pid is taken before fork. If the test program died before prctl, the child has
    // already been reparented and would never get the signal, so it exits at once.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Output goes to server.log, which Start puts into its exception when the server does not
        // come up.
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        // Exit code 126 means the user switch failed, and 127 means execve failed.
        if (geteuid() == 0 && !SwitchUser(user_)) _exit(126);
        // Dies with the test program, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(1);
        std::vector<char*> env;
        for (auto& e : environment) env.push_back(e.data());
        env.push_back(nullptr);
        char* argv[] = {const_cast<char*>(kServer), nullptr};
        execve(kServer, argv, env.data());
        _exit(127);
    }
    if (!WaitUntilListening(kStartMs)) {
        Kill();
        throw std::runtime_error("the Firebird server did not start on port " +
                                 std::to_string(port_) + ":\n" + FileText(log));
    }
}

bool FirebirdServer::WaitUntilListening(int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        // A server that exits during the wait ends it at once and clears pid_, so a later Start
        // can fork again.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        if (Accepts(port_)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void FirebirdServer::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Reaping the killed server leaves no zombie and lets a later Start fork a new one.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string FirebirdServer::Isql(const std::string& name, const std::string& sql) const {
    const std::string script = folder_.File("isql-input.sql");
    SetFileText(script, sql);
    std::vector<std::string> environment = ClientEnvironment();
    // isql-fb gets only the client variables and a PATH. Its merged output is returned and its
    // exit status is not looked at.
    environment.push_back("PATH=/usr/bin:/bin");
    const ProcessResult result =
        RunProcess({kIsql, "-q", "-i", script, Location(name)}, environment);
    fs::remove(script);
    return result.output;
}
