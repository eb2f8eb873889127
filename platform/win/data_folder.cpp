/*
 * Returns the program's data folder under %ProgramData%, creating it and any missing parents
 * first, and throws when that variable is unset or empty.
 */
#include "platform/data_folder.h"

#include <cstdlib>
#include <stdexcept>

std::filesystem::path DataFolder() {
    const wchar_t* programData = _wgetenv(L"ProgramData");
    if (!programData || !*programData)
        throw std::runtime_error("no data folder: %ProgramData% is not set");
    const std::filesystem::path folder = std::filesystem::path(programData) / L"Talvo";
    std::filesystem::create_directories(folder);
    return folder;
}
