/*
 * Appends bytes along with each chunk's end offset and arrival time; Take splits the buffer,
 * stamps each command from the chunk holding its first byte, then drops the consumed prefix.
 */
#include "timed_input.h"

#include "command_splitter.h"

void TimedInput::Append(const char* bytes, std::size_t n, std::uint64_t nowMs) {
    if (n == 0) return;
    pending_.append(bytes, n);
    chunks_.push_back({pending_.size(), nowMs});
}

std::uint64_t TimedInput::ArrivalOf(std::size_t offset) const {
    for (const Chunk& c : chunks_)
        if (offset < c.end) return c.ms;
    return chunks_.empty() ? 0 : chunks_.back().ms;
}

void TimedInput::Drop(std::size_t n) {
    pending_.erase(0, n);
    while (!chunks_.empty() && chunks_.front().end <= n) chunks_.pop_front();
    for (Chunk& c : chunks_) c.end -= n;
}

std::vector<TimedCommand> TimedInput::Take(bool lineQuiet) {
    SplitResult split = SplitCommands(pending_, lineQuiet);
    std::vector<TimedCommand> out;
    std::size_t offset = 0;
    for (std::string& text : split.commands) {
        out.push_back({ArrivalOf(offset), std::move(text)});
        offset += out.back().text.size();
    }
    Drop(offset);
    return out;
}
