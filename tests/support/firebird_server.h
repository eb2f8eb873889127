#pragma once
// A Firebird server of this test run's own.
//
// Debian's /usr/sbin/firebird runs as a plain process (no service manager), listening on
// 127.0.0.1 only, on a port the kernel picked as free. Everything it uses lies in a fresh
// temporary folder: its firebird.conf (FIREBIRD points there), its security database made here
// with a SYSDBA password made up here, its lock folder and the test's databases. So a server
// the system runs, or one left over from an aborted run, never meets this one. As root it runs
// as the `firebird` user, which owns the folder. It is stopped when the object goes, and killed
// with its test program if that dies first.

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"

class FirebirdServer {
  public:
    // Starts it; throws std::runtime_error (with the server's output) when it does not come up.
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    int Port() const { return port_; }
    const std::string& Password() const { return password_; }
    // A file in the folder the server reads and writes (its databases live there).
    std::string File(const std::string& name) const;
    // The connection string of that file through this server: "127.0.0.1/PORT:/path".
    std::string Location(const std::string& name) const;
    // ISC_USER and ISC_PASSWORD for a client of this server.
    std::vector<std::string> ClientEnvironment() const;
    // Sets them in this process, for connections made here.
    void UseAsClient() const;

    // Stops the server, as a crash or an administrator would (SIGKILL), and starts it again on
    // the same port with the same folder.
    void Kill();
    void Start();
    bool Running() const { return pid_ > 0; }

    // Runs isql-fb on `name` through the server with `sql` as its input; its output.
    std::string Isql(const std::string& name, const std::string& sql) const;

  private:
    void WriteConfiguration() const;
    void MakeSecurityDatabase() const;
    std::vector<std::string> ServerEnvironment() const;
    bool WaitUntilListening(int timeoutMs);

    TempFolder folder_;
    std::string dataDir_;
    uid_t user_;
    int port_ = 0;
    std::string password_;
    pid_t pid_ = -1;
};
