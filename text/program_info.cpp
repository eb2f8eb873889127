/*
 * Answers --help with the usage text and --version with the name and the release. Either option
 * may stand anywhere in the arguments, and --help wins when both appear. Returns false, writing
 * nothing, when neither is there.
 */
#include "text/program_info.h"

#include <algorithm>
#include <ostream>

std::string_view ProgramVersion() {
    return TALVO_VERSION;
}

bool AnswerInfoOption(const std::vector<std::string>& args, std::string_view name,
                      std::string_view usage, std::ostream& out) {
    const auto has = [&](std::string_view option) {
        return std::find(args.begin(), args.end(), option) != args.end();
    };
    if (has("--help"))
        out << usage;
    else if (has("--version"))
        out << name << " " << ProgramVersion() << "\n";
    else
        return false;
    out.flush();
    return true;
}
