#pragma once
// Tells a scanner's keys from a person's. A keyboard-wedge scanner types a code as a burst of
// characters less than kBurstGapMs apart and ends it with Enter or TAB; a person types slower.
// The window feeds every key of the operator window with the time the keyboard sent it (the
// event's own millisecond stamp, which a busy window handling a queue of keys late does not
// change) and does what the step says: printable characters are held until the detector
// knows whose they are, so neither a scan's characters nor its Enter ever reach the control
// with the focus.
//
//   "A" 0 ms, "-" 6 ms, "1" 11 ms, "7" 17 ms, Enter 22 ms  →  hold ×4, then scan "A-17"
//   "7" 0 ms, (no key for kBurstGapMs: Expire)             →  hold, then release 1 (typed)
//   "1" 0 ms, "2" 30 ms, Enter 300 ms                      →  hold ×2, release 2 and pass Enter

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

class TScanDetector {
  public:
    static constexpr std::uint32_t kBurstGapMs = 50;
    static constexpr int kMinCode = 3;  // shorter bursts are a person's quick keys

    struct Step {
        // The held keys to hand on first, oldest first, as typed by a person.
        std::size_t release = 0;
        // Hold the key just fed (a printable character).
        bool hold = false;
        // Hand the key just fed on as usual (an end key or any other key that made no scan).
        bool pass = false;
        // A scan ended with the key just fed, which is then swallowed.
        std::optional<QString> scan;
    };

    // A printable character.
    Step Character(QChar c, std::uint32_t now);
    // Enter or TAB.
    Step End(std::uint32_t now);
    // Any other key (a function key, an arrow, a key with Ctrl or Alt).
    Step Other();
    // No key has come for kBurstGapMs since the last one: held keys are a person's.
    Step Expire();

    std::size_t Held() const { return static_cast<std::size_t>(held_.size()); }

  private:
    std::size_t ReleaseAll();
    // Held keys from before a gap of kBurstGapMs are a person's.
    Step GapBefore(std::uint32_t now);

    QString held_;
    std::uint32_t last_ = 0;
};
