// Byte streams from the controller, with the port opened again between them, through the packet
// framer and the station's reply handling. The input is a script: each step feeds a piece of a
// reply, raw bytes, or reopens the port.
//
// Checked after every packet, against what the stream itself says:
// - every packet after an open is made of bytes received since that open;
// - a packet is a report exactly when it begins with GET_ALL and holds no "<";
// - the homed state is the digit of the first home_ok item of the last report read whole since
//   the last open (a report without one keeps it), and 0 after an open or a report not read whole.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "serial/com_data_packet.h"
#include "station/reply_reader.h"

namespace {

constexpr std::array<std::string_view, 14> kPieces = {"<GET_ALL;",
                                                      "<",
                                                      ">",
                                                      ";",
                                                      "home_ok=1",
                                                      "home_ok=0",
                                                      "home_ok=",
                                                      "Pos=4000",
                                                      "Pos=x",
                                                      "ID=T",
                                                      "getIn=00000",
                                                      "\r\n",
                                                      std::string_view("\0", 1),
                                                      " limit "};

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

// The character the first home_ok item of a report holds at its ninth place; 0 without one,
// ' ' when the item is too short to hold it.
char FirstHomeOk(std::string_view packet) {
    packet = packet.substr(0, packet.find('\0'));
    std::size_t begin = 0;
    while (begin <= packet.size()) {
        std::size_t end = packet.find_first_of(";\r\n", begin);
        if (end == std::string_view::npos) end = packet.size();
        const std::string_view item = Trimmed(packet.substr(begin, end - begin));
        if (item.starts_with("home_ok")) return item.size() >= 9 ? item[8] : ' ';
        begin = end + 1;
    }
    return 0;
}

struct Model {
    std::string sinceOpen;  // every byte received since the port last opened
    std::int32_t homeOk = 0;
};

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const std::int32_t qtyImpuls = data.ConsumeBool() ? 0 : 4000;
    StationState state;
    Model model;
    TComDataPacket framer;
    framer.SetStartString("<");
    framer.SetStopString(">");
    framer.OnPacket = [&](TComponent*, const std::string& packet) {
        Check(model.sinceOpen.find(packet) != std::string::npos);
        const TReply reply = ReadReply(packet, framer.StartString(), qtyImpuls, state);
        const bool report =
            Trimmed(packet).starts_with("GET_ALL") && packet.find('<') == std::string::npos;
        Check(report == (reply.kind != TReply::Kind::kFreeText));
        if (reply.kind == TReply::Kind::kBadReport) {
            model.homeOk = 0;
        } else if (reply.kind == TReply::Kind::kReport) {
            const char said = FirstHomeOk(packet);
            Check(said == 0 || (said >= '0' && said <= '9'));
            if (said != 0) model.homeOk = said - '0';
        }
        Check(state.HomeOk == model.homeOk);
    };

    while (data.remaining_bytes() > 0) {
        std::string chunk;
        switch (data.ConsumeIntegralInRange<int>(0, 7)) {
            case 0:
                // The port opens again: the station empties the framer and forgets the reports.
                framer.ResetBuffer();
                ForgetReports(state);
                model = Model{};
                continue;
            case 1:
            case 2:
            case 3:
                chunk = kPieces[data.ConsumeIntegralInRange<std::size_t>(0, kPieces.size() - 1)];
                break;
            default:
                chunk = data.ConsumeRandomLengthString(24);
                break;
        }
        model.sinceOpen += chunk;
        framer.DataArrived(nullptr, chunk.data(), static_cast<std::int32_t>(chunk.size()));
        Check(state.HomeOk == model.homeOk);
    }
    return 0;
}
