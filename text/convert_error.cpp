/*
 * Builds the two conversion messages, quoting the offending text exactly as it was given.
 */
#include "text/convert_error.h"

EConvertError EConvertError::NotInteger(std::string_view text) {
    return EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

EConvertError EConvertError::NotFloat(std::string_view text) {
    return EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}
