#pragma once
// An X server of the test's own (Xvfb), for tests that send keys through a real X server to a
// real window, as a keyboard or a keyboard-wedge scanner does. Qt of the test process uses it
// when the server starts before the QApplication is made.

#include <sys/types.h>


class XServer {
  public:
    // Starts Xvfb with a screen of the given size and points DISPLAY and Qt's platform at it.
    XServer(int width, int height);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

  private:
    pid_t pid_ = -1;
};
