#pragma once
// Where the station keeps what must outlive a run beside the settings database (the journal's
// rows that could not be written before the end): on Linux the user's data folder,
// $XDG_DATA_HOME/talvo or ~/.local/share/talvo; on Windows %ProgramData%\Talvo, the folder the
// installer makes writable for every user of the machine.

#include <filesystem>

// The folder, created when missing. Throws std::filesystem::filesystem_error when it cannot be
// made, std::runtime_error when the system names none.
std::filesystem::path DataFolder();
