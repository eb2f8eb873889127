/*
 * Splits input into lines across calls. Feed keeps any unterminated tail in partial_ and puts it
 * in front of the next chunk, and Finish hands that tail out once input ends.
 */
#include "tools/comterm/line_splitter.h"

std::vector<std::string> LineSplitter::Feed(std::string_view bytes) {
    std::vector<std::string> lines;
    for (;;) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) break;
        partial_.append(bytes.substr(0, end));
        // A "\r" that arrives at the end of one chunk, with its "\n" in the next, waits in
        // partial_ and is still dropped here.
        if (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
        lines.push_back(std::move(partial_));
        partial_.clear();
        bytes.remove_prefix(end + 1);
    }
    partial_.append(bytes);
    return lines;
}

std::optional<std::string> LineSplitter::Finish() {
    if (partial_.empty()) return std::nullopt;
    std::string last = std::move(partial_);
    partial_.clear();
    return last;
}
