/*
 * Reads one column's value straight out of a query's raw row buffer, using the offsets, type and
 * scale that the column layout records. Every accessor checks the 16-bit null indicator first and
 * returns an empty text or zero when it is set. AsString and AsFloat decode the bytes by column
 * type. AsInteger always ends in ParseInt32 on a text, so range checks and conversion errors come
 * from it whatever the column type.
 */
#include "store/ib_field.h"

#include <firebird/Interface.h>

#include <cmath>
#include <cstring>

#include "store/database_error.h"
#include "text/numtext.h"

namespace {

template <class T>
T Read(const unsigned char* at) {
    T value;
    // Copied byte by byte because the row buffer promises no alignment for T, and memcpy avoids
    // reading the bytes through a cast pointer of another type.
    std::memcpy(&value, at, sizeof value);
    return value;
}

bool IsText(unsigned type) {
    return type == SQL_TEXT || type == SQL_VARYING;
}
bool IsExactNumber(unsigned type) {
    return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64;
}

std::int64_t ExactValue(const TColumnLayout& column, const unsigned char* at) {
    switch (column.Type) {
        case SQL_SHORT:
            return Read<std::int16_t>(at);
        case SQL_LONG:
            return Read<std::int32_t>(at);
        default:
            return Read<std::int64_t>(at);
    }
}

// A scaled number is computed in double, as a client holding it in a double would see it.
double ScaledValue(std::int64_t unscaled, int scale) {
    // For example, an unscaled 12345 with scale -2 gives 12345 * 0.01 = 123.45, with the rounding
    // of a double.
    return static_cast<double>(unscaled) * std::pow(10.0, scale);
}

[[noreturn]] void Unsupported(unsigned type) {
    throw EDatabaseError("Unsupported column type " + std::to_string(type));
}

}  // namespace

bool TIBField::IsNull() const {
    // A nonzero 16-bit indicator at NullOffset means NULL, as in Firebird's message buffers.
    return Read<std::int16_t>(row_ + column_.NullOffset) != 0;
}

std::string TIBField::AsString() const {
    if (IsNull()) return {};
    const unsigned char* at = row_ + column_.Offset;
    const auto* chars = reinterpret_cast<const char*>(at);
    switch (column_.Type) {
        case SQL_TEXT:
            return std::string(chars, column_.Length);
        case SQL_VARYING:
            // A varying column begins with a 16-bit length, and the text follows two bytes on;
            // Length is only the declared maximum.
            return std::string(chars + 2, Read<std::uint16_t>(at));
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return FormatGeneral(AsFloat());
    }
    // Any type that none of the cases handle ends in EDatabaseError naming the type number.
    if (!IsExactNumber(column_.Type)) Unsupported(column_.Type);
    if (column_.Scale == 0) return FormatInteger(ExactValue(column_, at));
    return FormatGeneral(ScaledValue(ExactValue(column_, at), column_.Scale));
}

std::int32_t TIBField::AsInteger() const {
    if (IsNull()) return 0;
    if (IsText(column_.Type)) return ParseInt32(AsString());
    if (IsExactNumber(column_.Type) && column_.Scale == 0)
        return ParseInt32(FormatInteger(ExactValue(column_, row_ + column_.Offset)));
    // Any other number goes through AsFloat and RoundHalfEven, then is formatted and parsed, so
    // ParseInt32 checks the 32-bit range here as well.
    return ParseInt32(FormatGeneral(RoundHalfEven(AsFloat())));
}

long double TIBField::AsFloat() const {
    if (IsNull()) return 0;
    const unsigned char* at = row_ + column_.Offset;
    if (IsText(column_.Type)) return ParseFloat(AsString());
    switch (column_.Type) {
        case SQL_FLOAT:
            return Read<float>(at);
        case SQL_DOUBLE:
            return Read<double>(at);
    }
    if (!IsExactNumber(column_.Type)) Unsupported(column_.Type);
    if (column_.Scale == 0) return static_cast<long double>(ExactValue(column_, at));
    return ScaledValue(ExactValue(column_, at), column_.Scale);
}
