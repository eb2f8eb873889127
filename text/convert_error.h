#pragma once
// The conversion error: a text that should have been a number was not one.

#include <stdexcept>
#include <string>
#include <string_view>

class EConvertError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;

    // "'<text>' is not a valid integer value"
    static EConvertError NotInteger(std::string_view text);
    // "'<text>' is not a valid floating point value"
    static EConvertError NotFloat(std::string_view text);
};
