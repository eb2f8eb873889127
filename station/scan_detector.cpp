/*
 * Holds characters in held_ and decides from their timing whether they form a scan. Character,
 * End, Other and Expire each return a Step for the window to carry out, and every path that does
 * not make a scan empties held_.
 */
#include "station/scan_detector.h"

std::size_t TScanDetector::ReleaseAll() {
    const std::size_t n = Held();
    held_.clear();
    return n;
}

TScanDetector::Step TScanDetector::Character(QChar c, std::uint32_t now) {
    // Old keys are released before the new one is held, so a person's keys never join a later
    // burst.
    Step step = GapBefore(now);
    held_ += c;
    last_ = now;
    step.hold = true;
    return step;
}

TScanDetector::Step TScanDetector::End(std::uint32_t now) {
    Step step;
    // The end key must also come within the gap: three characters followed by Enter 22 ms later
    // make a scan, while two characters never do.
    if (held_.size() >= kMinCode && now - last_ < kBurstGapMs) {
        step.scan = held_;
        held_.clear();
        return step;
    }
    step.release = ReleaseAll();
    step.pass = true;
    return step;
}

TScanDetector::Step TScanDetector::Other() {
    Step step;
    step.release = ReleaseAll();
    step.pass = true;
    return step;
}

TScanDetector::Step TScanDetector::GapBefore(std::uint32_t now) {
    Step step;
    // Unsigned differences stay right across the stamps' wrap.
    if (!held_.isEmpty() && now - last_ >= kBurstGapMs) step.release = ReleaseAll();
    return step;
}

TScanDetector::Step TScanDetector::Expire() {
    Step step;
    step.release = ReleaseAll();
    return step;
}
