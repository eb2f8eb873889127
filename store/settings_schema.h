#pragma once
// A new settings database: the parameter and profile tables, every parameter key with a Russian
// description and a working default value, a few sample profiles, and the empty shop journal
// with its index on time. The station itself never creates one.

#include <string>
#include <string_view>
#include <vector>

struct TParameterDefault {
    std::string_view Key;
    std::string_view Description;  // UTF-8 (stored as Windows-1251)
    std::string_view Value;
};

struct TSampleProfile {
    std::string_view Name;  // UTF-8 (stored as Windows-1251)
    double Displacement;
};

// Every key the station reads, in the order of the settings grid. PWD and COMPORT are given
// here empty and "COM1"; TNewDatabaseOptions sets them.
const std::vector<TParameterDefault>& ParameterDefaults();
const std::vector<TSampleProfile>& SampleProfiles();

struct TNewDatabaseOptions {
    std::string ComPort = "COM1";  // Windows-1251
    std::string Password;          // Windows-1251; the settings window's password
};

// Creates the file (refused by the engine when it exists, which leaves it untouched) and fills
// it. When filling fails, the half-made file is removed again. Throws EDatabaseError.
// `path` is a database location (database_location.h): a local file or one on a server.
void CreateSettingsDatabase(const std::string& path, const TNewDatabaseOptions& options);
