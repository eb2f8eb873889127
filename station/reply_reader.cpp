#include "station/reply_reader.h"

#include <vector>

#include "controller/status_report.h"
#include "controller/units.h"
#include "text/convert_error.h"

namespace {

bool RunTogether(std::string_view packet, std::string_view startString) {
    return !startString.empty() && packet.find(startString) != std::string_view::npos;
}

// Applies the items in the order they take effect. The position is converted as it is met, so
// a QTY_IMPULS of 0 stops the report at its first position with EUnitScale.
void Apply(const std::vector<StatusItem>& items, std::int32_t qtyImpuls, StationState& state,
           TReply& reply) {
    for (const StatusItem& item : items) {
        switch (item.kind) {
            case StatusItem::Kind::kInputWord:
                state.InputWord = item.number;
                break;
            case StatusItem::Kind::kHomeOk:
                state.HomeOk = item.number;
                break;
            case StatusItem::Kind::kPosition:
                reply.positionMm = UnitsToMmTruncTenth(item.number, qtyImpuls);
                break;
            case StatusItem::Kind::kControllerId:
                state.ControllerId = item.text;
                break;
        }
    }
}

}  // namespace

void ForgetReports(StationState& state) {
    state.HomeOk = 0;
    state.InputWord = 0;
    state.ControllerId.clear();
}

TReply ReadReply(std::string_view packet, std::string_view startString, std::int32_t qtyImpuls,
                 StationState& state) {
    TReply reply;
    if (!IsStatusReport(packet) || RunTogether(packet, startString)) return reply;
    reply.kind = TReply::Kind::kReport;
    std::vector<StatusItem> items;
    std::optional<std::string> failure;
    try {
        ReadStatusReport(packet, items);
    } catch (const EConvertError& e) {
        // The items examined before the malformed one keep their effect.
        failure = e.what();
    }
    try {
        Apply(items, qtyImpuls, state, reply);
    } catch (const EUnitScale& e) {
        failure = e.what();  // met before any malformed item
    }
    if (failure) {
        state.HomeOk = 0;
        reply.kind = TReply::Kind::kBadReport;
        reply.error = *failure;
    }
    return reply;
}
