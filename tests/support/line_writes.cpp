/*
 * Notes each write the station's port reports through a TComLink, attached in the constructor and
 * detached in the destructor, with a steady-clock time in milliseconds. ClosestGapMs compares
 * neighbouring writes only.
 */
#include "support/line_writes.h"

#include <chrono>
#include <limits>

#include "serial/com_port.h"

LineWrites::LineWrites(TCustomComPort& port) : port_(port) {
    link_.TxBytesHandler = [this](TComponent*, const char* buffer, std::int32_t count) {
        using namespace std::chrono;
        const double ms =
            duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
        LineWrite write{ms, std::string(buffer, static_cast<size_t>(count))};
        writes_.push_back(write);
        if (onWrite) onWrite(write);
    };
    port_.AttachLink(&link_);
}

LineWrites::~LineWrites() {
    port_.DetachLink(&link_);
}

double ClosestGapMs(const std::vector<LineWrite>& writes, bool pollsOnly) {
    double closest = std::numeric_limits<double>::infinity();
    for (size_t i = 1; i < writes.size(); ++i) {
        // For writes at 10, 30 and 35 ms, the result is 5.
        const bool polls = writes[i - 1].text == "GET_ALL" && writes[i].text == "GET_ALL";
        if (!pollsOnly || polls) closest = std::min(closest, writes[i].ms - writes[i - 1].ms);
    }
    return closest;
}
