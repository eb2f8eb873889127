/*
 * Converts between millimetres and controller units at QTY_IMPULS / 5 units per millimetre,
 * throwing EUnitScale when the scale is 0. Lengths going out are truncated toward zero, and counts
 * coming back are rounded to a tenth of a millimetre.
 */
#include "controller/units.h"

#include <limits>

#include "text/numtext.h"

namespace {

// Units per millimetre, in extended precision.
long double Scale(std::int32_t qtyImpuls) {
    if (qtyImpuls == 0) throw EUnitScale();
    return static_cast<long double>(qtyImpuls) / 5;
}

}  // namespace

EUnitScale::EUnitScale()
    : std::runtime_error("QTY_IMPULS is 0: millimetres cannot be converted to controller units") {}

std::string MmToUnits(long double mm, std::int32_t qtyImpuls) {
    return FormatGeneral(TruncTowardZero(mm * Scale(qtyImpuls)));
}

// 3000 mm at QTY_IMPULS 4000000 is 3000 * 800000 = 2.4e9 units, above 2147483647, so the result is
// false.
bool FitsUnitCount(long double mm, std::int32_t qtyImpuls) {
    const long double units = TruncTowardZero(mm * Scale(qtyImpuls));
    return units >= std::numeric_limits<std::int32_t>::min() &&
           units <= std::numeric_limits<std::int32_t>::max();
}

// 12345 units at QTY_IMPULS 4000 is 12345 / 800 = 15.43125, which becomes 15.4 mm.
long double UnitsToMm(std::int32_t units, std::int32_t qtyImpuls) {
    return RoundToTenth(static_cast<long double>(units) / Scale(qtyImpuls));
}

long double UnitsToMmTruncTenth(std::int32_t units, std::int32_t qtyImpuls) {
    return TruncTowardZero(UnitsToMm(units, qtyImpuls) * 10) / 10;
}
