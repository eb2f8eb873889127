#pragma once
// The --help and --version answers that every program of the station gives in the same way:
// the usage text or "NAME VERSION" on standard output, and exit status 0.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// The release, as the package carries it.
std::string_view ProgramVersion();

// When `args` (without the program name) hold --help or --version, writes the answer to `out`
// (standard output) and returns true; the program then ends with status 0.
bool AnswerInfoOption(const std::vector<std::string>& args, std::string_view name,
                      std::string_view usage, std::ostream& out);
