#pragma once
// Number texts as the station shows, sends and reads them.
//
// The general format: the shortest text with at most 15 significant digits, no thousands
// separator, no trailing zeros, no decimal separator for whole numbers, the regional decimal
// separator otherwise; exponent form ("1E16", "1,5E-6") only beyond 15 integer digits or below
// 0.00001 in magnitude. The stations' regional decimal separator is the comma.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char kDecimalSeparator = ',';

// Value in the general format with the given decimal separator.
std::string FormatGeneral(long double value, char separator = kDecimalSeparator);

// Plain decimal integer text, "-" when negative.
std::string FormatInteger(std::int64_t value);

// Reads a number written with the given decimal separator (blanks around it allowed, optional
// sign, optional exponent). Throws EConvertError "'%s' is not a valid floating point value".
long double ParseFloat(std::string_view text, char separator = kDecimalSeparator);

// Reads a 32-bit signed decimal integer (leading blanks and a sign allowed). Throws
// EConvertError "'%s' is not a valid integer value", also when the value does not fit.
std::int32_t ParseInt32(std::string_view text);

// Every occurrence of `from` in `text` replaced by `to`.
std::string ReplaceChar(std::string_view text, char from, char to);

// Extended-precision rounding: to the nearest integer with ties to the even neighbour, and
// truncation toward zero. Both return whole values.
long double RoundHalfEven(long double value);
long double TruncTowardZero(long double value);

// value × 10, rounded (ties to even), ÷ 10: the 0.1 mm rounding of lengths.
long double RoundToTenth(long double value);
