#pragma once
// Received bytes that wait to be cut into commands, with the time each chunk arrived, so that
// a command is stamped with the arrival of its first byte, however late it is found complete.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct TimedCommand {
    std::uint64_t ms;
    std::string text;
};

class TimedInput {
  public:
    void Append(const char* bytes, std::size_t n, std::uint64_t nowMs);
    bool empty() const { return pending_.empty(); }
    // The commands complete so far; with `lineQuiet` everything pending.
    std::vector<TimedCommand> Take(bool lineQuiet);

  private:
    struct Chunk {
        std::size_t end;  // offset just past the chunk in pending_
        std::uint64_t ms;
    };
    std::uint64_t ArrivalOf(std::size_t offset) const;
    void Drop(std::size_t n);

    std::string pending_;
    std::deque<Chunk> chunks_;
};
