/*
 * Parses ctlsim's command line into SimOptions. Every option takes a value, given either as
 * --name=value in one word or as the next word, and Apply checks both name and value. Parsing
 * stops at the first error, whose text is left in the caller's string.
 */
#include "options.h"

#include <charconv>
#include <map>

const char* const kUsage =
    "usage: ctlsim [--device PATH] [--link PATH] [--log FILE] [--id TEXT] [--homing-ms N]\n"
    "              [--fault silent|garbage|malformed|drop]\n"
    "       ctlsim --help | --version\n"
    "  A stand-in for the machine's motion controller on a pseudo-terminal, whose path it\n"
    "  prints (and links at PATH with --link), or on an existing terminal device with\n"
    "  --device. --log FILE writes every command received with a millisecond time stamp; --id\n"
    "  sets the reported ID; --homing-ms how long homing takes (default 1500); --fault makes\n"
    "  the line misbehave. Ends on SIGINT, SIGTERM or SIGHUP.\n";

namespace {

const std::map<std::string, LineFault> kFaults{
    {"silent", LineFault::kSilent},
    {"garbage", LineFault::kGarbage},
    {"malformed", LineFault::kMalformed},
    {"drop", LineFault::kDrop},
};

bool Apply(SimOptions& o, const std::string& name, const std::string& value, std::string& error) {
    if (name == "--device") {
        o.device = value;
    } else if (name == "--link") {
        o.link = value;
    } else if (name == "--log") {
        o.log = value;
    } else if (name == "--id") {
        o.id = value;
    } else if (name == "--homing-ms") {
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), o.homingMs);
        // from_chars takes digits only for an unsigned type. So "-5" fails outright, "15x" stops
        // at "x" and fails the end check, and a number beyond the uint64 range gives
        // result_out_of_range.
        if (ec != std::errc() || end != value.data() + value.size() || value.empty()) {
            error = "--homing-ms needs a whole number of milliseconds, not '" + value + "'";
            return false;
        }
    } else if (name == "--fault") {
        auto it = kFaults.find(value);
        if (it == kFaults.end()) {
            error = "unknown fault '" + value + "'";
            return false;
        }
        o.fault = it->second;
    } else {
        error = "unknown option '" + name + "'";
        return false;
    }
    return true;
}

}  // namespace

std::optional<SimOptions> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    SimOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        // Only words starting with "--" are split at "=". A word such as "a=b" takes the next word
        // as its value and then fails as an unknown option.
        if (auto eq = name.find('='); eq != std::string::npos && name.starts_with("--")) {
            value = name.substr(eq + 1);
            name.resize(eq);
        } else if (i + 1 < args.size()) {
            // The next word is taken even when it starts with "--". For example, "--log --id" logs
            // to a file named "--id".
            value = args[++i];
        } else {
            error = "option '" + name + "' needs a value";
            return std::nullopt;
        }
        if (!Apply(o, name, value, error)) return std::nullopt;
    }
    return o;
}
