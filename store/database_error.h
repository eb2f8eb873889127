#pragma once
// The database error: whatever the client library or the engine refused, with its own message.

#include <stdexcept>
#include <string>

class EDatabaseError : public std::runtime_error {
  public:
    // `message` is the client library's text (lines joined by "\n"); `errorCode` the first
    // status code it gave, 0 when the failure was found by this layer itself.
    explicit EDatabaseError(const std::string& message, long errorCode = 0)
        : std::runtime_error(message), errorCode_(errorCode) {}

    long ErrorCode() const noexcept { return errorCode_; }

  private:
    long errorCode_;
};
