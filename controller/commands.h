#pragma once
// The command texts: a keyword immediately followed by its value text, nothing else on the line
// (no separator, terminator or checksum).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kw {
inline constexpr std::string_view kSetZero = "setZERO";
inline constexpr std::string_view kSetSpeed = "setSpeed";
inline constexpr std::string_view kSetAccel = "setAccel";
inline constexpr std::string_view kSetJitter = "setjitter";
inline constexpr std::string_view kEncDis = "EncDis";
inline constexpr std::string_view kEndstT = "EndstT";
inline constexpr std::string_view kAccBal = "ACC_BAL";
inline constexpr std::string_view kDirection = "DIRECTION";
inline constexpr std::string_view kGoHome = "goHOME";
inline constexpr std::string_view kGetAll = "GET_ALL";
inline constexpr std::string_view kSetPos = "setPos";
}  // namespace kw

// Keyword + value text, byte for byte (a stored text keeps its trailing blanks).
std::string CommandText(std::string_view keyword, std::string_view value = {});

// Keyword + a 32-bit integer in plain decimal form.
std::string CommandText(std::string_view keyword, std::int32_t value);

// "setPos" + the length through MmToUnits: 1000 mm at QTY_IMPULS 4000 gives "setPos800000".
std::string PositioningCommand(long double mm, std::int32_t qtyImpuls);

// The unit count of a positioning command: all of the text after "setPos", blanks around it
// allowed. None when it is not a decimal integer that fits 32 bits ("setPos12000000000",
// "setPos1,2E16").
std::optional<std::int32_t> PositioningUnits(std::string_view command);
