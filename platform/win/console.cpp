#include "platform/console.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/main_thread.h"
#include "platform/win/windows_api.h"

// The reader thread holds the backend too: a read that is still blocked when the input object
// goes finds it without handlers and posts nothing more.
class TConsoleInput::Backend {
  public:
    std::atomic<bool> alive{true};
};

TConsoleInput::TConsoleInput(BytesHandler onBytes, std::function<void()> onEnd)
    : backend_(std::make_shared<Backend>()) {
    std::thread([backend = backend_, onBytes = std::move(onBytes), onEnd = std::move(onEnd)] {
        const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(input, buffer, sizeof buffer, &n, nullptr) && n > 0) {
            std::string bytes(buffer, n);
            PostToMainThread([backend, onBytes, bytes] {
                if (backend->alive) onBytes(bytes);
            });
        }
        PostToMainThread([backend, onEnd] {
            if (backend->alive) onEnd();
        });
    }).detach();
}

TConsoleInput::~TConsoleInput() {
    backend_->alive = false;
}

void AttachParentConsole() {
    const bool redirected = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN;
    if (redirected || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
}
