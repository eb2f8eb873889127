// What each packet from the controller does to the station's state.

#include "station/reply_reader.h"

#include <gtest/gtest.h>

#include "text/numtext.h"

namespace {

// Each case starts from HomeOk 1 and ControllerId "OLD", so a field that differs afterwards was
// set by the packet. The expected positions fit Pos × 5 / QTY_IMPULS: 10000 × 5 / 4000 = 12.5,
// shown as "12,5", and 800000 × 5 / 4000 = 1000.
TEST(ReplyReader, EachPacketChangesWhatItSaysAndOnlyThat) {
    using Kind = TReply::Kind;
    struct Case {
        const char* packet;
        std::int32_t qtyImpuls;
        Kind kind;
        std::int32_t homeOk;   // from 1 before the packet
        const char* id;        // from "OLD" before the packet
        const char* position;  // nullptr: none to show
        const char* error;
    };
    // A "<" inside the packet, the marker passed to ReadReply, makes it free text that changes
    // nothing. A bad report still keeps items applied before the failure (ID=NEW) and drops HomeOk
    // to 0.
    const Case cases[] = {
        {"GET_ALL;getIn=00012;home_ok=0;Pos=10000;ID=CTL-7", 4000, Kind::kReport, 0, "CTL-7",
         "12,5", ""},
        {" GET_ALL;Pos=800000", 4000, Kind::kReport, 1, "OLD", "1000", ""},
        {"OK home_ok=0", 4000, Kind::kFreeText, 1, "OLD", nullptr, ""},
        // A report cut off by a lost byte, then the next reply: two replies run together.
        {"GET_ALL;ID=CTL<limit; home_ok=0", 4000, Kind::kFreeText, 1, "OLD", nullptr, ""},
        {"GET_ALL;Pos=12x;ID=NEW", 4000, Kind::kBadReport, 0, "NEW", nullptr,
         "'12x' is not a valid integer value"},
        {"GET_ALL;home_ok=1;Pos=100", 0, Kind::kBadReport, 0, "OLD", nullptr,
         "QTY_IMPULS is 0: millimetres cannot be converted to controller units"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packet);
        StationState state;
        state.HomeOk = 1;
        state.ControllerId = "OLD";
        const TReply reply = ReadReply(c.packet, "<", c.qtyImpuls, state);
        EXPECT_EQ(reply.kind, c.kind);
        EXPECT_EQ(state.HomeOk, c.homeOk);
        EXPECT_EQ(state.ControllerId, c.id);
        EXPECT_EQ(reply.positionMm.has_value(), c.position != nullptr);
        // Compared only when both are present, so a missing position fails once, on the line
        // above.
        if (c.position && reply.positionMm) EXPECT_EQ(FormatGeneral(*reply.positionMm), c.position);
        EXPECT_EQ(reply.error, c.error);
    }
}

// ForgetReports clears what came from the controller but keeps HomingRequested, which the station
// sets itself.
TEST(ReplyReader, AnOpenForgetsWhatTheControllerSaid) {
    StationState state;
    ReadReply("GET_ALL;getIn=00003;home_ok=1;ID=T", "<", 4000, state);
    state.HomingRequested = 1;
    ForgetReports(state);
    EXPECT_EQ(state.HomeOk, 0);
    EXPECT_EQ(state.InputWord, 0);
    EXPECT_EQ(state.ControllerId, "");
    EXPECT_EQ(state.HomingRequested, 1) << "the gate's own state is not the controller's";
}

}  // namespace
