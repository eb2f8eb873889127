// ctlsim's command splitter on an arbitrary byte stream: the commands and the rest, joined, are
// exactly the input; a quiet line leaves no rest; a command taken apart is its keyword and value.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "command_splitter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const bool quiet = bytes[0] & 1;
    const std::string_view pending(reinterpret_cast<const char*>(bytes) + 1, size - 1);

    const SplitResult split = SplitCommands(pending, quiet);
    std::string joined;
    for (const std::string& command : split.commands) {
        if (command.empty()) std::abort();
        joined += command;
        const ParsedCommand parsed = ParseCommand(command);
        if (std::string(parsed.keyword) + std::string(parsed.value) != command) std::abort();
    }
    joined += split.rest;
    if (joined != pending) std::abort();
    if (quiet && !split.rest.empty()) std::abort();
    return 0;
}
