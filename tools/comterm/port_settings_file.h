#pragma once
// Line settings that technicians keep in INI files: every group of the port's settings, in one
// section named after the port component.

#include <string>

class TComPort;

// Loads the section into the port (keys it lacks leave their settings as they are). Throws
// std::runtime_error when the file or the section is missing, since a mistyped name would
// otherwise pass unnoticed and leave the line with other settings than intended.
void LoadPortSettings(TComPort& port, const std::string& file, const std::string& section);
// Writes every setting into the section, keeping the rest of the file; throws
// EIniFileException when the file cannot be written.
void SavePortSettings(TComPort& port, const std::string& file, const std::string& section);
