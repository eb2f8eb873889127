#pragma once
// Cuts the controller's input into commands. The station's commands carry no terminator: each
// is a keyword followed by its value, and the next command begins with the next keyword or
// after a silence on the line.

#include <string>
#include <string_view>
#include <vector>

struct SplitResult {
    // Complete commands in arrival order. Bytes that begin with no keyword come out as a
    // command of their own, so nothing received is lost from the log.
    std::vector<std::string> commands;
    // The tail that may still grow: a command whose value can go on, or a keyword in part.
    std::string rest;
};

// Splits `pending`. A command ends where the next keyword begins; a keyword that takes no value
// ("goHOME", "GET_ALL") ends its command at once. With `lineQuiet` (the line has been silent)
// the tail is complete too and `rest` comes back empty. The commands and `rest`, joined, are
// always `pending` unchanged.
SplitResult SplitCommands(std::string_view pending, bool lineQuiet);

// A command taken apart: the keyword it begins with (empty when none) and the bytes after it.
struct ParsedCommand {
    std::string_view keyword;
    std::string_view value;
};
ParsedCommand ParseCommand(std::string_view command);
