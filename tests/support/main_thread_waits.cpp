#include "support/main_thread_waits.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "support/qt_app.h"

namespace {

// A thread that queues a synchronous call wakes the main thread with a call event posted to
// the application. Swallowing that wake-up leaves the call in the queue.
class WakeCatcher : public QObject {
  public:
    bool caught = false;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MetaCall) return false;
        caught = true;
        return true;
    }
};

}  // namespace

bool WaitForQueuedCall(int timeoutMs) {
    auto* app = &TestApp();
    WakeCatcher catcher;
    app->installEventFilter(&catcher);
    const bool caught = ServeUntil([&] { return catcher.caught; }, timeoutMs);
    app->removeEventFilter(&catcher);
    return caught;
}
