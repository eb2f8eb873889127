#include "platform/posix/line_errors.h"

#include "platform/comm.h"

void LineErrorCounts::Baseline(const TtyCounters& now) {
    last_ = now;
    frame_ = parity_ = brk_ = 0;
}

DWORD LineErrorCounts::Update(const TtyCounters& now) {
    // Unsigned differences stay right across a counter's wrap.
    frame_ += now.frame - last_.frame;
    parity_ += now.parity - last_.parity;
    brk_ += now.brk - last_.brk;
    DWORD bits = 0;
    if (now.overrun != last_.overrun) bits |= CE_OVERRUN;
    if (now.bufOverrun != last_.bufOverrun) bits |= CE_RXOVER;
    last_ = now;
    return bits;
}

DWORD LineErrorCounts::ClassifyMark(BYTE c) {
    // A break arrives as a marked NUL; a marked NUL may also be a NUL received with a framing
    // error, so the break counter decides first.
    if (brk_ && c == 0) {
        --brk_;
        return CE_BREAK;
    }
    if (parity_) {
        --parity_;
        return CE_RXPARITY;
    }
    if (frame_) {
        --frame_;
        return CE_FRAME;
    }
    if (brk_) {
        --brk_;
        return CE_BREAK;
    }
    return c == 0 ? CE_BREAK : CE_FRAME;
}
