#include "platform/stop_requests.h"

#include <atomic>

#include "platform/main_thread.h"
#include "platform/win/windows_api.h"

namespace {

// The console's handler runs on a thread of its own; it reaches the program through these.
std::function<void()>* g_onStop = nullptr;
HANDLE g_stopped = nullptr;  // set once the program has ended its ordinary way

BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (!g_onStop) return FALSE;
    PostToMainThread(*g_onStop);
    // Closing the console ends the process as soon as this returns: give the program the time
    // the system allows to close the port and the database first.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(g_stopped, 4500);
    return TRUE;
}

}  // namespace

class TStopRequests::Backend {
  public:
    std::function<void()> onStop;
};

TStopRequests::TStopRequests() : backend_(std::make_unique<Backend>()) {
    g_stopped = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

TStopRequests::~TStopRequests() {
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    g_onStop = nullptr;
    SetEvent(g_stopped);
}

void TStopRequests::Watch(std::function<void()> onStop) {
    backend_->onStop = std::move(onStop);
    g_onStop = &backend_->onStop;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}
