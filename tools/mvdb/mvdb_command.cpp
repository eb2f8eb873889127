/*
 * Parses mvdb's arguments and runs the create and journal commands, handing order commands to
 * RunOrderImport and RunOrders. RunMvdb first answers info options, then dispatches by the first
 * words and treats everything else as create; a parse failure prints the usage and exits with
 * status 2. Create refuses a local path that already exists, converts the port and password to
 * Windows-1251, and prints a password only when it generated one. Journal streams rows to the
 * terminal or to a CSV file, and removes that file when the database read fails.
 */
#include "tools/mvdb/mvdb_command.h"

#include <filesystem>
#include <fstream>
#include <ostream>

#include "store/database_error.h"
#include "store/database_location.h"
#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "store/journal.h"
#include "store/settings_schema.h"
#include "text/cp1251.h"
#include "text/program_info.h"
#include "tools/mvdb/mvdb_args.h"
#include "tools/mvdb/mvdb_orders.h"
#include "tools/mvdb/settings_password.h"

namespace {

// Printed to err on every usage error from the create and journal parsers; the order commands
// print their own shorter text.
constexpr const char* kUsage =
    "usage: mvdb create LOCATION [--comport NAME] [--password TEXT]\n"
    "       mvdb journal LOCATION [--since DATE] [--until DATE] [--csv FILE]\n"
    "       mvdb order import LOCATION FILE [--name ORDER] [--replace]\n"
    "       mvdb orders LOCATION [--csv FILE]\n"
    "       mvdb --help | --version\n"
    "  Makes a new settings database for the station: both tables, every parameter with a\n"
    "  working default, and a few sample profiles. Never overwrites an existing database.\n"
    "  LOCATION is a local file (opened through the embedded engine, no server needed) or a\n"
    "  file on a Firebird server: host:/path/MV.GDB, host/port:/path/MV.GDB or host:alias.\n"
    "  --comport NAME   the controller's serial port (COM1..COMn, a name under /dev/ or a path;\n"
    "                   `comterm --list` shows this machine's serial devices and, for USB\n"
    "                   adapters, the stable /dev/serial/by-id name that survives a replug)\n"
    "  --password TEXT  the settings window's password (made up and printed when not given)\n"
    "  journal prints the shop journal's rows (what the machine did, who changed what) from\n"
    "  --since to --until (days as 2026-12-13 or 13.12.2026, both included; today when neither\n"
    "  is given) with the positionings per profile, or writes them to FILE as CSV for a\n"
    "  spreadsheet.\n"
    "  order import reads a cut list (a header line naming the columns Заказ/order,\n"
    "  Позиция/position, Деталь/piece, Профиль/profile, Количество/quantity, Длина/length;\n"
    "  \";\", \",\" or TAB between them; UTF-8 or Windows-1251) and stores its orders, all of it\n"
    "  or nothing; --name puts every line into ORDER; an existing order is replaced only with\n"
    "  --replace, which keeps the done counts of the pieces that remain. orders lists every\n"
    "  order's items with their done and total counts, or writes them to FILE as CSV.\n"
    "  The database user and password are ISC_USER and ISC_PASSWORD (a server checks them).\n";

// A password Windows-1251 cannot hold: said without quoting it.
struct EPasswordEncoding {};

// Only the password conversion is wrapped. A port that cannot be converted throws ETextEncoding,
// whose message RunMvdb prints, while a bad password becomes EPasswordEncoding so its text is
// never echoed. Both escape to the try block around CreateSettingsDatabase, where this is called.
TNewDatabaseOptions OptionsFor(const TCreateCommand& command, const std::string& password) {
    TNewDatabaseOptions options;
    if (command.ComPort) options.ComPort = Utf8ToCp1251(*command.ComPort);
    try {
        options.Password = Utf8ToCp1251(password);
    } catch (const ETextEncoding&) {
        throw EPasswordEncoding{};
    }
    return options;
}

}  // namespace

std::optional<TCreateCommand> ParseMvdbArguments(const std::vector<std::string>& args) {
    // Anything not starting with create fails, which is how RunMvdb turns an unknown command into
    // the usage text; create on its own fails too.
    if (args.size() < 2 || args[0] != "create") return std::nullopt;
    TCreateCommand command;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool ok = true;
        // A repeated option, an option without a value, an unknown --flag or a second positional
        // argument each end parsing with nothing; the only positional is the location.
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
    // An explicit empty password is refused rather than stored.
    if (command.Password && command.Password->empty()) return std::nullopt;
    return command;
}

std::optional<TJournalCommand> ParseJournalArguments(const std::vector<std::string>& args) {
    if (args.size() < 2 || args[0] != "journal") return std::nullopt;
    TJournalCommand command;
    std::optional<std::string> since, until;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool ok = true;
        if (arg == "--since")
            ok = TakeOption(args, i, since);
        else if (arg == "--until")
            ok = TakeOption(args, i, until);
        else if (arg == "--csv")
            ok = TakeOption(args, i, command.Csv);
        else if (arg.starts_with("--") || !command.Location.empty())
            ok = false;
        else
            command.Location = arg;
        if (!ok) return std::nullopt;
    }
    if (command.Location.empty()) return std::nullopt;
    std::optional<std::string> from = since ? JournalDay(*since) : std::nullopt;
    std::optional<std::string> to = until ? JournalDay(*until) : std::nullopt;
    // A given day that JournalDay cannot read fails the whole command rather than being ignored.
    if ((since && !from) || (until && !to)) return std::nullopt;
    // Fills the range: with neither given it is today to today; with only --since it runs from
    // since to today; with only --until it is that single day; with both they are taken as given.
    command.Since = from ? *from : to ? *to : Today();
    command.Until = to ? *to : from ? Today() : command.Since;
    // Days are compared as text, which orders them correctly in their year-month-day form; a
    // reversed range is a usage error.
    if (command.Until < command.Since) return std::nullopt;
    return command;
}

namespace {

// The rows go out as they are read, none kept: a year of a busy line is a million of them.
int RunJournal(const TJournalCommand& command, std::ostream& out, std::ostream& err) {
    // The CSV file is opened and truncated before connecting, so an unwritable path fails without
    // touching the database.
    std::ofstream file;
    if (command.Csv) {
        file.open(*command.Csv, std::ios::binary | std::ios::trunc);
        if (!file) {
            err << "mvdb: cannot write " << *command.Csv << "\n";
            return kExitFailed;
        }
    }
    // Joins the fields with tabs and ends the line; for a, b, c it prints a, TAB, b, TAB, c,
    // newline.
    auto line = [&](const auto& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) out << (i ? "\t" : "") << fields[i];
        out << "\n";
    };
    std::size_t rows = 0;
    try {
        TIBDatabase database;
        TIBTransaction transaction(database);
        TIBQuery query(database, transaction);
        // Connecting inside the try lets an EDatabaseError from the connection reach the same
        // handler as one from reading.
        database.SetDatabaseName(command.Location);
        database.Connect();
        // The upper bound is the day after Until, so rows of Until itself stay within the
        // both-included range.
        const std::string until = DayAfter(command.Until);
        if (command.Csv) {
            // The returned row count is reported only after the file has been flushed.
            rows = WriteJournalCsv(query, command.Since, until,
                                   [&](std::string_view text) { file << text; });
        } else {
            line(JournalHeadings());
            ForEachJournalRow(query, command.Since, until,
                              [&](TJournalRow row) { line(JournalFields(row)); });
            // After the rows comes one line per profile with its positioning count; an empty
            // profile name is shown as OK.
            for (const auto& [profile, count] :
                 ReadJournalSummary(query, command.Since, until).PerProfile)
                out << "positionings\t" << (profile.empty() ? "OK" : Cp1251ToUtf8(profile))
                    << "\t" << count << "\n";
        }
    } catch (const EDatabaseError& e) {
        err << "mvdb: cannot read the journal of " << command.Location << ":\n" << e.what() << "\n";
        // A half-written CSV file is closed and removed; a failure to remove it is ignored, so the
        // database error stays the one reported.
        if (command.Csv) {
            file.close();
            std::error_code ignored;
            std::filesystem::remove(*command.Csv, ignored);
        }
        return kExitFailed;
    }
    if (command.Csv) {
        // Flushing brings out write errors such as a full disk, which would otherwise go unnoticed
        // until the stream is destroyed.
        if (!file.flush()) {
            err << "mvdb: cannot write " << *command.Csv << "\n";
            return kExitFailed;
        }
        out << rows << " rows written to " << *command.Csv << "\n";
    }
    return kExitOk;
}

}  // namespace

int RunMvdb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (AnswerInfoOption(args, "mvdb", kUsage, out)) return kExitOk;
    // Both words are needed; order on its own falls through to the create parser and gets the
    // usage text.
    if (args.size() >= 2 && args[0] == "order" && args[1] == "import")
        return RunOrderImport(args, out, err);
    if (!args.empty() && args[0] == "orders") return RunOrders(args, out, err);
    if (!args.empty() && args[0] == "journal") {
        const std::optional<TJournalCommand> journal = ParseJournalArguments(args);
        if (!journal) {
            err << kUsage;
            return kExitUsage;
        }
        return RunJournal(*journal, out, err);
    }
    const std::optional<TCreateCommand> command = ParseMvdbArguments(args);
    if (!command) {
        err << kUsage;
        return kExitUsage;
    }
    // A file on a server is the server's to refuse when it exists.
    std::error_code ec;
    // A remote location counts as absent, leaving the check to the server. A local one goes
    // through symlink_status, so even a dangling symbolic link counts as existing.
    const auto type = ParseDatabaseLocation(command->Path).Remote()
                          ? std::filesystem::file_type::not_found
                          : std::filesystem::symlink_status(command->Path, ec).type();
    // Any type other than not_found stops here; when the status could not be read, ec is set and
    // its message is shown instead of "already exists".
    if (type != std::filesystem::file_type::not_found) {
        if (ec)
            err << "mvdb: cannot check " << command->Path << ": " << ec.message() << "\n";
        else
            err << "mvdb: " << command->Path << " already exists; it was left untouched\n";
        return kExitFailed;
    }
    // The generated password is kept in this variable so it can be printed after a successful
    // create.
    const std::string password = command->Password.value_or(GenerateSettingsPassword());
    try {
        CreateSettingsDatabase(command->Path, OptionsFor(*command, password));
    } catch (const ETextEncoding& e) {
        err << "mvdb: the port name must be Windows-1251 text: " << e.what() << "\n";
        return kExitUsage;
    } catch (const EPasswordEncoding&) {
        err << "mvdb: the password holds a character that Windows-1251 cannot hold; choose "
               "another\n";
        return kExitUsage;
    } catch (const EDatabaseError& e) {
        err << "mvdb: cannot create " << command->Path << ":\n" << e.what() << "\n";
        return kExitFailed;
    }
    out << "Created settings database " << command->Path << "\n";
    if (!command->Password) out << "Settings password: " << password << "\n";
    // Without --comport the port is COM1, and this hint says how to find and change it.
    if (!command->ComPort)
        out << "COMPORT is COM1; `comterm --list` shows this machine's serial devices, and the "
               "settings window changes it.\n";
    return kExitOk;
}
