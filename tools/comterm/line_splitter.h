#pragma once
// Cuts the bytes read from standard input into lines. A line ends at "\n"; a "\r" before it is
// dropped too, so text typed or pasted with either line end sends the same command.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LineSplitter {
  public:
    // The lines completed by `bytes`, without their line ends.
    std::vector<std::string> Feed(std::string_view bytes);
    // At end of input: the last line when it had no line end.
    std::optional<std::string> Finish();

  private:
    std::string partial_;
};
