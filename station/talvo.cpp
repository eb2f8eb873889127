// Talvo: the program entry. Reads the command line (station_options.h), builds the operator
// window (which runs its start-up), the settings window hidden, and runs the message loop until
// the operator window closes. A stop request (SIGTERM, SIGINT; Ctrl+C in a console) closes the
// operator window as its exit button does.

#include <QApplication>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/stop_requests.h"
#include "settings/set_machine.h"
#include "station/operator_window.h"
#include "station/station_options.h"
#include "store/lock_folder.h"
#include "text/program_info.h"

int main(int argc, char* argv[]) {
    AttachParentConsole();  // a window program started from a console answers there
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

    TStopRequests stopRequests;  // before any thread starts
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
    stopRequests.Watch([&] { Form1.Stop(); });
    if (options.FullScreen) Form1.ForceFullScreen();

    Form1.station.SetDatabaseLocation(options.Database);
    Form1.FormCreate();
    if (Form1.station.CloseRequested()) return 0;  // stopped during start-up
    TSet_Machine Set_Machine(Form1.station, Form1.Dialogs(), Form1.Errors());
    Form1.SetSettingsWindow(&Set_Machine);
    Form1.ShowAsChosen();
    return app.exec();
}
