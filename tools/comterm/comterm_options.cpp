#include "tools/comterm/comterm_options.h"

#include <stdexcept>

#include "text/convert_error.h"
#include "text/numtext.h"

const char* const kComtermUsage =
    "usage: comterm PORT [--baud N] [--start S] [--stop S]\n"
    "  Sends each line of standard input to PORT as one write, without the line end.\n"
    "  Prints each packet framed by the start and stop strings (default < and >) on a line\n"
    "  of its own, and line events (errors, CTS/DSR/RLSD, break, ring) on lines that start\n"
    "  with \"# \". Ends at the end of input, or on SIGINT or SIGTERM.\n";

namespace {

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

}  // namespace

ComtermOptions ParseComtermOptions(const std::vector<std::string>& args) {
    ComtermOptions options;
    bool havePort = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--baud" || arg == "--start" || arg == "--stop") {
            if (i + 1 == args.size()) throw std::invalid_argument(arg + " needs a value");
            const std::string& value = args[++i];
            if (arg == "--baud") options.baud = ParseBaud(value);
            if (arg == "--start") options.start = value;
            if (arg == "--stop") options.stop = value;
        } else if (arg.starts_with("--") || havePort) {
            throw std::invalid_argument("unexpected argument: " + arg);
        } else {
            options.port = arg;
            havePort = true;
        }
    }
    if (!havePort) throw std::invalid_argument("no port given");
    return options;
}
