#pragma once
// What one packet from the controller does to the station's run-time state, without widgets.
//
// A status report (the packet begins with "GET_ALL") sets the homed state, the input word, the
// controller ID and the position to show, item by item from the last to the first, so the
// first occurrence of an item prevails. Every other packet is free text for the hidden log.
//
// Only what the controller says on the present connection counts:
// - ForgetReports runs at every open of the port: until a report arrives, the homed state,
//   input word and controller ID are unknown (0 and empty).
// - A packet that holds the framer's start string is two replies run together (a report cut
//   off by a lost byte or a lost line, then the next reply): it is free text, never a report.
// - A report that cannot be read whole (a value that is not a number, or a QTY_IMPULS of 0 for
//   its position) keeps the effect of the items read before the failing one, but the homed
//   state becomes unknown: the axis moves only on a report read whole.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "station/station_state.h"

struct TReply {
    enum class Kind { kFreeText, kReport, kBadReport };
    Kind kind = Kind::kFreeText;
    // The position reported, in mm cut to tenths, when the report carried one.
    std::optional<long double> positionMm;
    // kBadReport: why the report could not be read.
    std::string error;
};

// The port has opened (at start-up, or again after a loss): nothing reported before counts.
void ForgetReports(StationState& state);

// Reads one packet (the text between the start and stop strings) into `state`.
TReply ReadReply(std::string_view packet, std::string_view startString, std::int32_t qtyImpuls,
                 StationState& state);
