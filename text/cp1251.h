#pragma once
// Windows-1251, the code page of the database's texts and of the serial line, against the
// UTF-8 that widgets and the terminal use.

#include <stdexcept>
#include <string>
#include <string_view>

// Text that Windows-1251 cannot hold (or bytes that are not UTF-8).
class ETextEncoding : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Whether the bytes are UTF-8, strictly (no overlong forms, no surrogates, nothing cut off).
bool IsUtf8(std::string_view bytes);

// UTF-8 → Windows-1251. Throws ETextEncoding for a character the code page lacks; nothing is
// ever replaced silently.
std::string Utf8ToCp1251(std::string_view utf8);

// Windows-1251 → UTF-8. Every byte maps (the one unassigned byte, 0x98, fails).
std::string Cp1251ToUtf8(std::string_view cp1251);
// The same for a text that is only shown (read from the database or a file): the unassigned byte
// shows as "?" instead of failing.
std::string Cp1251ToUtf8Shown(std::string_view cp1251);

// Upper case of a Windows-1251 text, Latin and Cyrillic letters alike.
std::string UpperCp1251(std::string_view cp1251);
