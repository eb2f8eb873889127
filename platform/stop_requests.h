#pragma once
// Stop requests from outside the program, turned into a call on the main thread, so that the
// program ends the ordinary way (windows closed, port closed, database detached) instead of
// inside a signal handler: SIGTERM and SIGINT on POSIX; Ctrl+C, Ctrl+Break and closing the
// console on Windows.
//
// On POSIX the signals are blocked in every thread and read from a descriptor by the main
// loop, so no handler runs at an arbitrary point and the database library never reacts to them
// itself. Create the object before any thread starts (threads inherit the mask), and call
// Watch once the application object exists.

#include <functional>
#include <memory>

class TStopRequests {
  public:
    TStopRequests();
    ~TStopRequests();
    TStopRequests(const TStopRequests&) = delete;
    TStopRequests& operator=(const TStopRequests&) = delete;

    // From now on each stop request runs `onStop` on the main thread.
    void Watch(std::function<void()> onStop);

  private:
    class Backend;
    std::unique_ptr<Backend> backend_;
};
