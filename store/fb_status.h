#pragma once
// The one place where Firebird's status reaches our error type.
//
// Every call into the client library goes through FbCall: it hands the call a throwing status
// wrapper and turns the library's exception into EDatabaseError carrying the library's own
// message text.

#include <firebird/Interface.h>

#include <utility>

#include "store/database_error.h"
#include "store/fb_master.h"

// The client library's message for a failed status, lines joined by "\n".
EDatabaseError ErrorFromStatus(Firebird::IStatus* status);

// A throwing status wrapper over a fresh status object, disposed with the scope.
class FbStatus {
  public:
    FbStatus() : wrapper_(FbMaster()->getStatus()) {}
    ~FbStatus() { wrapper_.dispose(); }
    FbStatus(const FbStatus&) = delete;
    FbStatus& operator=(const FbStatus&) = delete;

    Firebird::ThrowStatusWrapper* get() { return &wrapper_; }

  private:
    Firebird::ThrowStatusWrapper wrapper_;
};

// Runs `call(status)` and rethrows a library failure as EDatabaseError.
template <class Call>
decltype(auto) FbCall(Call&& call) {
    FbStatus status;
    try {
        return std::forward<Call>(call)(status.get());
    } catch (const Firebird::FbException& e) {
        throw ErrorFromStatus(e.getStatus());
    }
}
