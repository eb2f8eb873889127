/*
 * Picks the per-user data folder and creates its talvo subfolder if it is missing. An
 * XDG_DATA_HOME that is not an absolute path is passed over for HOME.
 */
#include "platform/data_folder.h"

#include <cstdlib>
#include <stdexcept>

std::filesystem::path DataFolder() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "share";
    else
        throw std::runtime_error("no data folder: neither XDG_DATA_HOME nor HOME is set");
    const std::filesystem::path folder = base / "talvo";
    // This overload throws on failure and does nothing when the folder already exists.
    std::filesystem::create_directories(folder);
    return folder;
}
