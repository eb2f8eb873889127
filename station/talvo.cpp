// Talvo: the program entry. Builds the operator window (which runs its start-up), the settings
// window hidden, and runs the message loop until the operator window closes. A stop signal
// closes the operator window as its exit button does.

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>

#include "settings/set_machine.h"
#include "station/operator_window.h"
#include "store/lock_folder.h"

namespace {

int signalPipe[2] = {-1, -1};

void OnStopSignal(int) {
    char byte = 1;
    (void)!write(signalPipe[1], &byte, 1);
}

void RouteStopSignals() {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Talvo");
    RouteStopSignals();
    try {
        EnsureLockFolder();
    } catch (const std::exception&) {
        // The attach at start-up fails then and shows why.
    }

    TForm1 Form1;
    Form1.FormCreate();
    TSet_Machine Set_Machine(Form1);
    Form1.SetSettingsWindow(&Set_Machine);

    QSocketNotifier stop(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, [&] {
        char byte;
        (void)!read(signalPipe[0], &byte, 1);
        Form1.station.RequestClose();
    });

    Form1.show();
    return app.exec();
}
