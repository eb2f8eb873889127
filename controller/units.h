#pragma once
// Millimetres against controller units. The axis has QTY_IMPULS units per 5 mm; lengths go to
// the controller truncated to whole units and come back rounded to 0.1 mm.

#include <cstdint>
#include <stdexcept>
#include <string>

// QTY_IMPULS is 0, so no length can be converted. Raised before anything is sent.
class EUnitScale : public std::runtime_error {
  public:
    EUnitScale();
};

// Length in mm → whole controller units (truncated toward zero) as a plain integer text with a
// leading "-" when negative: 12.34 mm at QTY_IMPULS 4000 gives "9872".
std::string MmToUnits(long double mm, std::int32_t qtyImpuls);

// Whether the length in whole units fits the controller's 32-bit count (QTY_IMPULS not 0).
bool FitsUnitCount(long double mm, std::int32_t qtyImpuls);

// Controller units → mm rounded to 0.1 (ties to even): 9999 units at QTY_IMPULS 4000 give 12.5.
long double UnitsToMm(std::int32_t units, std::int32_t qtyImpuls);

// UnitsToMm cut down to whole tenths (×10, truncated, ÷10): the length that the range check
// compares and the position that the window shows.
long double UnitsToMmTruncTenth(std::int32_t units, std::int32_t qtyImpuls);
