/*
 * Builds a profile list line and its length from the same RoundToTenth, so the number shown and
 * the number used agree.
 */
#include "station/profile_line.h"

#include "text/numtext.h"
#include "text/trim.h"

namespace {

constexpr size_t kNameChars = 20;
constexpr size_t kNameColumn = 25;

}  // namespace

long double ProfileLength(double displacement) {
    return RoundToTenth(displacement);
}

std::string ProfileListLine(std::string_view name, double displacement) {
    std::string line(Trim(name.substr(0, kNameChars)));
    // The trimmed name has at most 20 characters, so at least 5 blanks follow it; "AB" gets 23.
    line.append(kNameColumn - line.size(), ' ');
    line += FormatGeneral(ProfileLength(displacement));
    return line;
}
