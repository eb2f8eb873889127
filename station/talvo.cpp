// Talvo: the program entry. Builds the operator window (which runs its start-up), the settings
// window hidden, and runs the message loop until the operator window closes. A stop signal
// (SIGTERM, SIGINT) closes the operator window as its exit button does.

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>

#include "settings/set_machine.h"
#include "station/operator_window.h"
#include "store/lock_folder.h"

namespace {

// The stop signals are blocked in every thread (threads started later inherit the mask) and
// read from a descriptor on the main thread. So no handler runs at an arbitrary point, and the
// database library's own reaction to them (shutting the engine down under our feet) never
// starts: the window closes first, then the port and the database in order.
int BlockStopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

}  // namespace

int main(int argc, char* argv[]) {
    const int stopSignals = BlockStopSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Talvo");
    try {
        EnsureLockFolder();
    } catch (const std::exception&) {
        // The attach at start-up fails then and shows why.
    }

    TForm1 Form1;
    QSocketNotifier stop(stopSignals, QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, [&] {
        signalfd_siginfo info;
        while (read(stopSignals, &info, sizeof info) == sizeof info) {
        }
        Form1.station.RequestClose();
    });

    Form1.FormCreate();
    if (Form1.station.CloseRequested()) return 0;  // stopped during start-up
    TSet_Machine Set_Machine(Form1);
    Form1.SetSettingsWindow(&Set_Machine);
    Form1.show();
    return app.exec();
}
