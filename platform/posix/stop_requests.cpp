/*
 * Turns SIGTERM and SIGINT into readable events on a signalfd and calls back on the Qt event loop
 * when one arrives. The constructor blocks both signals on the calling thread (threads started
 * afterwards inherit that), so they queue on the descriptor instead of ending the process; the
 * destructor restores the old mask.
 */
#include "platform/stop_requests.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QSocketNotifier>

class TStopRequests::Backend {
  public:
    int fd = -1;
    sigset_t set{};
    sigset_t old{};
    std::unique_ptr<QSocketNotifier> notifier;
};

TStopRequests::TStopRequests() : backend_(std::make_unique<Backend>()) {
    sigemptyset(&backend_->set);
    sigaddset(&backend_->set, SIGTERM);
    sigaddset(&backend_->set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &backend_->set, &backend_->old);
    backend_->fd = signalfd(-1, &backend_->set, SFD_CLOEXEC | SFD_NONBLOCK);
}

TStopRequests::~TStopRequests() {
    backend_->notifier.reset();
    if (backend_->fd >= 0) close(backend_->fd);
    pthread_sigmask(SIG_SETMASK, &backend_->old, nullptr);
}

void TStopRequests::Watch(std::function<void()> onStop) {
    // When signalfd failed, nothing is watched and the signals stay blocked.
    if (backend_->fd < 0) return;
    backend_->notifier = std::make_unique<QSocketNotifier>(backend_->fd, QSocketNotifier::Read);
    QObject::connect(backend_->notifier.get(), &QSocketNotifier::activated,
                     [fd = backend_->fd, onStop = std::move(onStop)] {
                         signalfd_siginfo info;
                         // The descriptor is non-blocking, so this drains every queued signal and
                         // then stops. Several signals arriving together give one onStop call.
                         while (read(fd, &info, sizeof info) == sizeof info) {
                         }
                         onStop();
                     });
}
