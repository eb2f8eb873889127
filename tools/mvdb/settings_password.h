#pragma once
// A fresh password for the settings window.

#include <string>

// Letters and digits only, without look-alikes (0/O, 1/l/I), so it can be read off a screen and
// typed back; no comma, which the settings window would turn into a point when it is edited.
std::string GenerateSettingsPassword(std::size_t length = 10);
