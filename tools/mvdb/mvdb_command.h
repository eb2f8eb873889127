#pragma once
// The mvdb command line: `mvdb create LOCATION [--comport NAME] [--password TEXT]`,
// `mvdb journal LOCATION [--since DATE] [--until DATE] [--csv FILE]`, `--help`, `--version`.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct TCreateCommand {
    std::string Path;
    std::optional<std::string> ComPort;   // UTF-8, as typed
    std::optional<std::string> Password;  // UTF-8, as typed
};

// Returns nothing when the arguments (without the program name) do not form a command.
std::optional<TCreateCommand> ParseMvdbArguments(const std::vector<std::string>& args);

// The journal's rows from day Since to day Until, both included: today when neither is given,
// from Since through today, or the one day Until.
struct TJournalCommand {
    std::string Location;
    std::string Since;  // "2026-12-13"
    std::string Until;
    std::optional<std::string> Csv;  // the file to write; the terminal when none
};
std::optional<TJournalCommand> ParseJournalArguments(const std::vector<std::string>& args);

// Runs mvdb with the arguments (without the program name); returns the exit status. Only a
// generated password is printed, once; a given one is never echoed.
int RunMvdb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
