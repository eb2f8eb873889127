#pragma once
// One line of the operator's profile list: the name cut to 20 characters and trimmed, blanks up
// to column 25, then the length rounded to 0.1 mm in the general number format. Texts are
// Windows-1251, one byte per character.

#include <string>
#include <string_view>

std::string ProfileListLine(std::string_view name, double displacement);

// The length a profile line stands for: its displacement rounded to 0.1 mm, exactly as the line
// shows it.
long double ProfileLength(double displacement);
