// The number parser on arbitrary text: it reads a number or raises the conversion error, and a
// number it read, written in the general format, reads back.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/convert_error.h"
#include "text/numtext.h"

namespace {

void Integer(const std::string& text) {
    std::int32_t value = 0;
    try {
        value = ParseInt32(text);
    } catch (const EConvertError&) {
        return;
    }
    if (ParseInt32(FormatInteger(value)) != value) std::abort();
}

void Float(const std::string& text, char separator) {
    long double value = 0;
    try {
        value = ParseFloat(text, separator);
    } catch (const EConvertError&) {
        return;
    }
    if (!std::isfinite(value)) return;
    const std::string shown = FormatGeneral(value, separator);
    const long double again = ParseFloat(shown, separator);  // must not raise
    // 15 significant digits: the value comes back to within that precision.
    if (std::fabs(again - value) > std::fabs(value) * 1e-14L + 1e-4930L) std::abort();
    (void)RoundToTenth(value);
    (void)TruncTowardZero(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const char separator = data.ConsumeBool() ? ',' : '.';
    const std::string text = data.ConsumeRemainingBytesAsString();
    Integer(text);
    Float(text, separator);
    return 0;
}
