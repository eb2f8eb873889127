// The text forms of the port settings, as read back from a settings store that anyone may have
// edited: every parser takes any text, and a parsed value written and read again stays the same.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "serial/com_types.h"

namespace {

template <class Parse, class Text>
void RoundTrip(std::string_view text, Parse parse, Text format) {
    const auto value = parse(text);
    if (parse(format(value)) != value) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    RoundTrip(text, ParseBaudRate, BaudRateText);
    RoundTrip(text, ParseDataBits, DataBitsText);
    RoundTrip(text, ParseStopBits, StopBitsText);
    RoundTrip(text, ParseParity, ParityText);
    RoundTrip(text, ParseFlowControl, FlowControlText);
    RoundTrip(text, ParseDTRControl, DTRControlText);
    RoundTrip(text, ParseRTSControl, RTSControlText);
    RoundTrip(text, ParseYesNo, YesNoText);
    RoundTrip(text, ParseCharText, CharText);
    return 0;
}
