#include "station/com_port_controller.h"

#include "controller/pause.h"
#include "platform/tick.h"

std::uint32_t TComPortController::SinceLastWrite() const {
    return wrote_ ? GetTickCount() - lastWrite_ : kCommandGap;
}

void TComPortController::Written() {
    wrote_ = true;
    lastWrite_ = GetTickCount();
}

void TComPortController::WriteText(const std::string& text) {
    std::uint32_t quiet = SinceLastWrite();
    if (quiet < kCommandGap) Pause(kCommandGap - quiet);
    port_.WriteText(text);
    Written();
}

bool TComPortController::WriteTextIfQuiet(const std::string& text) {
    if (SinceLastWrite() < kCommandGap) return false;
    port_.WriteText(text);
    Written();
    return true;
}
