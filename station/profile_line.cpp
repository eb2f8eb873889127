#include "station/profile_line.h"

#include "text/numtext.h"

namespace {

constexpr size_t kNameChars = 20;
constexpr size_t kNameColumn = 25;

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

long double ProfileLength(double displacement) {
    return RoundToTenth(displacement);
}

std::string ProfileListLine(std::string_view name, double displacement) {
    std::string line(TrimBlanks(name.substr(0, kNameChars)));
    line.append(kNameColumn - line.size(), ' ');
    line += FormatGeneral(ProfileLength(displacement));
    return line;
}
