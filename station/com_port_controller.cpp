#include "station/com_port_controller.h"

#include <cstdint>

#include "controller/pause.h"

TComPortController::Clock::duration TComPortController::QuietLeft() const {
    if (!lastWrite_) return Clock::duration::zero();
    return *lastWrite_ + kCommandGap - Clock::now();
}

void TComPortController::Written() {
    lastWrite_ = Clock::now();
}

void TComPortController::WriteText(const std::string& text) {
    // Pause counts whole ticks of the millisecond counter and may end a fraction of a
    // millisecond short of the gap: what is left is waited for again.
    for (Clock::duration left = QuietLeft(); left > Clock::duration::zero(); left = QuietLeft()) {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left);
        Pause(static_cast<std::uint32_t>(ms.count()));
    }
    port_.WriteText(text);
    Written();
}

bool TComPortController::WriteTextIfQuiet(const std::string& text) {
    if (QuietLeft() > Clock::duration::zero()) return false;
    port_.WriteText(text);
    Written();
    return true;
}
