/*
 * Reads standard input on the Qt event loop. A socket notifier fires when stdin is readable, and
 * each read of up to 4096 bytes goes to onBytes. End of input or a read error disables the
 * notifier before onEnd is called.
 */
#include "platform/console.h"

#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

class TConsoleInput::Backend {
  public:
    std::unique_ptr<QSocketNotifier> notifier;
};

TConsoleInput::TConsoleInput(BytesHandler onBytes, std::function<void()> onEnd)
    : backend_(std::make_shared<Backend>()) {
    backend_->notifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QSocketNotifier* notifier = backend_->notifier.get();
    QObject::connect(notifier, &QSocketNotifier::activated, [=] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // An interrupted or would-block read returns with the notifier still enabled, so the next
        // activation tries again.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (n > 0) {
            onBytes(std::string_view(buffer, static_cast<std::size_t>(n)));
            return;
        }
        // The end of input, or input that cannot be read any more.
        notifier->setEnabled(false);
        onEnd();
    });
}

TConsoleInput::~TConsoleInput() = default;

void AttachParentConsole() {}
