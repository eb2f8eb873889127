#pragma once
// The texts of the settings window that are more than a copy: the profile grid's length, which
// parameter is the password, and what the operator types turned into Windows-1251.

#include <QString>
#include <string>
#include <string_view>

// The length as the profile grid shows it: the whole millimetres, plus the fraction rounded to
// a tenth (ties to even), in the general number format. 12.25 shows as 12,2 and 12.96 as 13.
std::string ProfileGridLength(long double displacement);

// Whether a stored key names the settings password, matched as the parameter load matches keys.
bool IsPasswordKey(std::string_view kods);

// Text the operator typed, as Windows-1251. Throws ETextEncoding with a message naming the first
// character that the code page cannot hold; nothing is replaced behind the operator's back. A
// `secret` (the password) is never quoted: its message names the problem, not the text or any
// of its characters.
std::string TypedText(const QString& text, bool secret = false);
