/*
 * Splits talvo's own options off the argument list and keeps the usage text printed with --help
 * and with a wrong command line. TakeStationOptions starts from TALVO_DATABASE and lets --database
 * override it, either as the next word or after "=". It sets FullScreen for --fullscreen and
 * throws on any other double-dash word. Every other word, the program name included, stays in
 * order for Qt.
 */
#include "station/station_options.h"

#include <cstdlib>
#include <stdexcept>

const char* const kTalvoUsage =
    "usage: talvo [--database LOCATION] [--fullscreen]\n"
    "       talvo --help | --version\n"
    "  The operator station of the mullion-milling machine.\n"
    "  --database LOCATION  the settings database: a local file, or a file on a Firebird\n"
    "                       server as host:/path/MV.GDB, host/port:/path/MV.GDB or host:alias.\n"
    "                       Default: TALVO_DATABASE when set, else MV.GDB in the current\n"
    "                       directory through the embedded engine.\n"
    "  --fullscreen         the operator window fills the screen, sized for touch, whatever\n"
    "                       this station's setting in the settings window says.\n"
    "  The database user and password are ISC_USER and ISC_PASSWORD.\n";

TStationOptions TakeStationOptions(std::vector<std::string>& args) {
    TStationOptions options;
    // Read before the loop, so that any --database on the line wins over the environment.
    if (const char* chosen = std::getenv("TALVO_DATABASE")) options.Database = chosen;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--database") {
            // A --database that is the last word has no location after it.
            if (i + 1 == args.size()) throw std::invalid_argument("--database needs a location");
            options.Database = args[++i];
        } else if (arg.starts_with("--database=")) {
            // sizeof counts the terminating zero, so this skips the 11 characters of
            // "--database=": "--database=x" gives "x".
            options.Database = arg.substr(sizeof "--database=" - 1);
        } else if (arg == "--fullscreen") {
            options.FullScreen = true;
            // The continue skips the emptiness check below, which only the two --database forms
            // reach.
            continue;
        } else if (arg.starts_with("--")) {
            throw std::invalid_argument("unknown option: " + arg);  // Qt's take one dash
        } else {
            rest.push_back(arg);
            continue;
        }
        // Catches an empty location given either way, as in "--database=" or "--database" followed
        // by an empty word.
        if (options.Database.empty()) throw std::invalid_argument("--database needs a location");
    }
    args = std::move(rest);
    return options;
}
