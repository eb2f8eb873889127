#pragma once
// One column of a query's current row, addressed by position.
//
// Texts are the bytes the database returns in the connection's character set (Windows-1251),
// unchanged: a fixed-width column keeps its padding. A NULL reads as "", 0 or 0.0.

#include <cstdint>
#include <string>

// Where a column sits in the row buffer and what it holds (Firebird's SQL type, without the
// nullable bit).
struct TColumnLayout {
    unsigned Type = 0;
    int Scale = 0;
    unsigned Length = 0;
    unsigned Offset = 0;
    unsigned NullOffset = 0;
};

class TIBField {
  public:
    TIBField(const TColumnLayout& column, const unsigned char* row) : column_(column), row_(row) {}

    bool IsNull() const;
    // Text columns as stored; numbers in the general number format (decimal comma).
    std::string AsString() const;
    // A text column is parsed as a decimal integer (EConvertError "'%s' is not a valid integer
    // value" when it is not one, or does not fit 32 bits).
    std::int32_t AsInteger() const;
    // A text column is parsed with the decimal comma (EConvertError "'%s' is not a valid
    // floating point value").
    long double AsFloat() const;

  private:
    const TColumnLayout& column_;
    const unsigned char* row_;
};
