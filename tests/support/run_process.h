#pragma once
// Runs a program and collects its exit status and standard output (standard error joins it).

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

struct ProcessResult {
    int exitStatus = -1;
    std::string output;
};

// `environment` replaces the whole environment; `asUser` switches user and group first (root
// only).
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment,
                         std::optional<uid_t> asUser = std::nullopt);

// In a child before exec: drops root for `uid`, with that user's group and no others.
bool SwitchUser(uid_t uid);
