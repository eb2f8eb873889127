#pragma once
// Trimming as the station's texts need it: blanks and control characters (every byte up to
// and including the space) removed from both ends.

#include <string_view>

inline std::string_view Trim(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}
