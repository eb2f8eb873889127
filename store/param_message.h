#pragma once
// The input message of a statement whose parameters are all given as texts.

#include <firebird/Interface.h>

#include <string>
#include <vector>

#include "store/fb_ptr.h"

class TParamMessage {
  public:
    // Describes every parameter of `statement` as a Windows-1251 text of its value's length and
    // fills the buffer. Throws EDatabaseError when the number of values does not match.
    TParamMessage(Firebird::IStatement* statement, const std::vector<std::string>& values);

    // Both null when the statement has no parameters.
    Firebird::IMessageMetadata* Metadata() const { return metadata_.get(); }
    unsigned char* Buffer() { return buffer_.empty() ? nullptr : buffer_.data(); }

  private:
    FbPtr<Firebird::IMessageMetadata> metadata_;
    std::vector<unsigned char> buffer_;
};
