#include "tools/mvdb/mvdb_command.h"

#include <filesystem>
#include <ostream>

#include "store/database_error.h"
#include "store/database_location.h"
#include "store/settings_schema.h"
#include "text/cp1251.h"
#include "text/program_info.h"
#include "tools/mvdb/settings_password.h"

namespace {

constexpr const char* kUsage =
    "usage: mvdb create LOCATION [--comport NAME] [--password TEXT]\n"
    "       mvdb --help | --version\n"
    "  Makes a new settings database for the station: both tables, every parameter with a\n"
    "  working default, and a few sample profiles. Never overwrites an existing database.\n"
    "  LOCATION is a local file (opened through the embedded engine, no server needed) or a\n"
    "  file on a Firebird server: host:/path/MV.GDB, host/port:/path/MV.GDB or host:alias.\n"
    "  --comport NAME   the controller's serial port (COM1..COMn, a name under /dev/ or a path;\n"
    "                   `comterm --list` shows this machine's serial devices and, for USB\n"
    "                   adapters, the stable /dev/serial/by-id name that survives a replug)\n"
    "  --password TEXT  the settings window's password (made up and printed when not given)\n"
    "  The database user and password are ISC_USER and ISC_PASSWORD (a server checks them).\n";

enum ExitStatus { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

bool TakeOption(const std::vector<std::string>& args, std::size_t& i,
                std::optional<std::string>& into) {
    if (i + 1 >= args.size() || into) return false;
    into = args[++i];
    return true;
}

TNewDatabaseOptions OptionsFor(const TCreateCommand& command, const std::string& password) {
    TNewDatabaseOptions options;
    if (command.ComPort) options.ComPort = Utf8ToCp1251(*command.ComPort);
    options.Password = Utf8ToCp1251(password);
    return options;
}

}  // namespace

std::optional<TCreateCommand> ParseMvdbArguments(const std::vector<std::string>& args) {
    if (args.size() < 2 || args[0] != "create") return std::nullopt;
    TCreateCommand command;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool ok = true;
        if (arg == "--comport")
            ok = TakeOption(args, i, command.ComPort);
        else if (arg == "--password")
            ok = TakeOption(args, i, command.Password);
        else if (arg.starts_with("--") || !command.Path.empty())
            ok = false;
        else
            command.Path = arg;
        if (!ok) return std::nullopt;
    }
    if (command.Path.empty()) return std::nullopt;
    if (command.Password && command.Password->empty()) return std::nullopt;
    return command;
}

int RunMvdb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (AnswerInfoOption(args, "mvdb", kUsage, out)) return kExitOk;
    const std::optional<TCreateCommand> command = ParseMvdbArguments(args);
    if (!command) {
        err << kUsage;
        return kExitUsage;
    }
    // A file on a server is the server's to refuse when it exists.
    std::error_code ec;
    const auto type = ParseDatabaseLocation(command->Path).Remote()
                          ? std::filesystem::file_type::not_found
                          : std::filesystem::symlink_status(command->Path, ec).type();
    if (type != std::filesystem::file_type::not_found) {
        if (ec)
            err << "mvdb: cannot check " << command->Path << ": " << ec.message() << "\n";
        else
            err << "mvdb: " << command->Path << " already exists; it was left untouched\n";
        return kExitFailed;
    }
    const std::string password = command->Password.value_or(GenerateSettingsPassword());
    try {
        CreateSettingsDatabase(command->Path, OptionsFor(*command, password));
    } catch (const ETextEncoding& e) {
        err << "mvdb: the port name and the password must be Windows-1251 text: " << e.what()
            << "\n";
        return kExitUsage;
    } catch (const EDatabaseError& e) {
        err << "mvdb: cannot create " << command->Path << ":\n" << e.what() << "\n";
        return kExitFailed;
    }
    out << "Created settings database " << command->Path << "\n";
    if (!command->Password) out << "Settings password: " << password << "\n";
    if (!command->ComPort)
        out << "COMPORT is COM1; `comterm --list` shows this machine's serial devices, and the "
               "settings window changes it.\n";
    return kExitOk;
}
