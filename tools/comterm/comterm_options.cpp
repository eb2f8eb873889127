/*
 * Turns comterm's arguments into ComtermOptions in one pass. The five text options and --baud take
 * the next argument as their value, --list is a flag, and a single bare word is the port. After
 * the pass it checks how they combine: --list must stand alone, and without it a port must come
 * from the command line or an --ini file. Every refusal is a std::invalid_argument with a one-line
 * reason.
 */
#include "tools/comterm/comterm_options.h"

#include <stdexcept>

#include "text/convert_error.h"
#include "text/numtext.h"

const char* const kComtermUsage =
    "usage: comterm PORT [--baud N] [--start S] [--stop S]\n"
    "               [--ini FILE] [--section NAME] [--save-ini FILE]\n"
    "       comterm --list\n"
    "       comterm --help | --version\n"
    "  Sends each line of standard input to PORT as one write, without the line end.\n"
    "  Prints each packet framed by the start and stop strings (default < and >) on a line\n"
    "  of its own, and line events (errors, CTS/DSR/RLSD, break, ring) on lines that start\n"
    "  with \"# \". Ends at the end of input, or on SIGINT or SIGTERM.\n"
    "  --ini loads the port settings from a section (default ComPort) of an INI file\n"
    "  before opening; PORT and --baud, when given, win over the file, and PORT may be\n"
    "  left out when the file names it. --save-ini writes the resulting settings to that\n"
    "  section of a file, also when the port then fails to open.\n"
    "  --list shows the machine's serial devices: path, driver, USB ids, maker, product and\n"
    "  serial number, and the stable name under /dev/serial/by-id that survives an adapter\n"
    "  coming back under another number (the name to give the station as COMPORT).\n";

namespace {

// ParseInt32 refuses non-numbers such as "fast" and values beyond 32 bits, and its EConvertError
// becomes invalid_argument so the caller catches one type. "0" and "-5" read fine but are still
// refused as speeds.
std::int32_t ParseBaud(const std::string& text) {
    std::int32_t baud = 0;
    try {
        baud = ParseInt32(text);
    } catch (const EConvertError& e) {
        throw std::invalid_argument(e.what());
    }
    if (baud <= 0) throw std::invalid_argument("the speed must be positive: " + text);
    return baud;
}

// The option's place for a text value, or nothing when `arg` is not such an option.
std::string* TextOption(ComtermOptions& options, const std::string& arg) {
    // Returning a pointer to the field lets one branch fill all five options; an option given
    // twice keeps its last value.
    if (arg == "--start") return &options.start;
    if (arg == "--stop") return &options.stop;
    if (arg == "--ini") return &options.ini;
    if (arg == "--section") return &options.section;
    if (arg == "--save-ini") return &options.saveIni;
    return nullptr;
}

}  // namespace

ComtermOptions ParseComtermOptions(const std::vector<std::string>& args) {
    ComtermOptions options;
    bool havePort = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (std::string* text = TextOption(options, arg)) {
            // The next argument is taken as the value even when it is empty or starts with "--",
            // so "--start --stop" sets the start string to "--stop".
            if (i + 1 == args.size()) throw std::invalid_argument(arg + " needs a value");
            *text = args[++i];
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "--baud") {
            if (i + 1 == args.size()) throw std::invalid_argument(arg + " needs a value");
            options.baud = ParseBaud(args[++i]);
            options.baudGiven = true;
        } else if (arg.starts_with("--") || havePort) {
            throw std::invalid_argument("unexpected argument: " + arg);
        } else {
            options.port = arg;
            havePort = true;
        }
    }
    // --list must be the only argument, so even "--list --baud 9600" is refused.
    if (options.list && (havePort || args.size() > 1))
        throw std::invalid_argument("--list takes no other argument");
    // Whether the file really names a port is checked only when the terminal loads it.
    if (!options.list && !havePort && options.ini.empty())
        throw std::invalid_argument("no port given");
    return options;
}
