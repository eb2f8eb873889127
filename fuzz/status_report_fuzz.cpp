// The controller's status report parser on arbitrary packets: it may refuse a value with a
// conversion error, and nothing else.

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "controller/status_report.h"
#include "text/convert_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view packet(reinterpret_cast<const char*>(bytes), size);
    (void)IsStatusReport(packet);

    // Every line is a piece of the packet itself, never a copy or a view past its end.
    for (std::string_view line : SplitReportLines(packet)) {
        if (line.data() < packet.data() ||
            line.data() + line.size() > packet.data() + packet.size())
            std::abort();
    }

    std::vector<StatusItem> items;
    try {
        ReadStatusReport(packet, items);
    } catch (const EConvertError&) {
    }
    for (const StatusItem& item : items) {
        if (item.kind == StatusItem::Kind::kControllerId && item.text.size() > 30) std::abort();
    }
    return 0;
}
