// Talvo: the program entry. Reads the command line (station_options.h), builds the operator
// window (which runs its start-up), the settings window hidden, and runs the message loop until
// the operator window closes. A stop signal
// (SIGTERM, SIGINT) closes the operator window as its exit button does.

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "settings/set_machine.h"
#include "station/operator_window.h"
#include "station/station_options.h"
#include "store/lock_folder.h"
#include "text/program_info.h"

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
    std::vector<std::string> args(argv, argv + argc);
    if (AnswerInfoOption({args.begin() + 1, args.end()}, "talvo", kTalvoUsage, std::cout)) return 0;
    TStationOptions options;
    try {
        options = TakeStationOptions(args);
    } catch (const std::invalid_argument& e) {
        std::cerr << "talvo: " << e.what() << "\n" << kTalvoUsage;
        return 2;
    }
    // Qt takes its own options out of what is left; anything else is not ours to ignore.
    std::vector<char*> qtArgv;
    for (std::string& arg : args) qtArgv.push_back(arg.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(args.size());

    const int stopSignals = BlockStopSignals();
    QApplication app(qtArgc, qtArgv.data());
    QApplication::setApplicationName("Talvo");
    if (QApplication::arguments().size() > 1) {
        std::cerr << "talvo: unexpected argument: " << QApplication::arguments().at(1).toStdString()
                  << "\n"
                  << kTalvoUsage;
        return 2;
    }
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
        Form1.Stop();
    });

    Form1.station.SetDatabaseLocation(options.Database);
    Form1.FormCreate();
    if (Form1.station.CloseRequested()) return 0;  // stopped during start-up
    TSet_Machine Set_Machine(Form1);
    Form1.SetSettingsWindow(&Set_Machine);
    Form1.show();
    return app.exec();
}
