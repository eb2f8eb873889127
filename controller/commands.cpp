#include "controller/commands.h"

#include "controller/units.h"
#include "text/numtext.h"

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
