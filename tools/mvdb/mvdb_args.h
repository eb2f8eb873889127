#pragma once
// What mvdb's commands share: their exit statuses and how an option takes its value.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

enum ExitStatus { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// Takes the value that follows option args[i] into `into`, moving i onto it; false when there is
// none or the option was given before.
inline bool TakeOption(const std::vector<std::string>& args, std::size_t& i,
                       std::optional<std::string>& into) {
    if (i + 1 >= args.size() || into) return false;
    into = args[++i];
    return true;
}
