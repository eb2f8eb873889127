/*
 * Builds a command by appending a value text to its keyword with no separator, and reads the unit
 * count back out of a positioning command. PositioningCommand converts millimetres through
 * MmToUnits, and PositioningUnits reverses it.
 */
#include "controller/commands.h"

#include "controller/units.h"
#include "text/convert_error.h"
#include "text/numtext.h"
#include "text/trim.h"

std::string CommandText(std::string_view keyword, std::string_view value) {
    std::string text(keyword);
    text += value;
    return text;
}

std::string CommandText(std::string_view keyword, std::int32_t value) {
    return CommandText(keyword, FormatInteger(value));
}

std::string PositioningCommand(long double mm, std::int32_t qtyImpuls) {
    return CommandText(kw::kSetPos, MmToUnits(mm, qtyImpuls));
}

std::optional<std::int32_t> PositioningUnits(std::string_view command) {
    if (!command.starts_with(kw::kSetPos)) return std::nullopt;
    try {
        return ParseInt32(Trim(command.substr(kw::kSetPos.size())));
    } catch (const EConvertError&) {
        // Only EConvertError is caught, and it becomes none instead of leaving the function.
        return std::nullopt;
    }
}
