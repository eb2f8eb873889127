// comterm: a console on a serial line through the station's own serial component.
//   comterm PORT [--baud N] [--start S] [--stop S] [--ini FILE] [--section NAME]
//           [--save-ini FILE]
//   comterm --list

#include <QCoreApplication>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/serial_devices.h"
#include "platform/stop_requests.h"
#include "text/program_info.h"
#include "tools/comterm/com_terminal.h"
#include "tools/comterm/comterm_options.h"
#include "tools/comterm/device_list.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (AnswerInfoOption(args, "comterm", kComtermUsage, std::cout)) return 0;
    ComtermOptions options;
    try {
        options = ParseComtermOptions(args);
    } catch (const std::invalid_argument& e) {
        // A bad command line exits with 2 and the usage text; a terminal that cannot be built or
        // opened exits with 1.
        std::fprintf(stderr, "comterm: %s\n%s", e.what(), kComtermUsage);
        return 2;
    }
    // The --list option prints the serial devices and exits before any Qt application exists or
    // any port is opened.
    if (options.list) {
        std::cout << FormatSerialDevices(ListSerialDevices());
        return 0;
    }

    TStopRequests stopRequests;  // before any thread starts
    QCoreApplication app(argc, argv);
    std::unique_ptr<ComTerminal> terminal;
    try {
        terminal = std::make_unique<ComTerminal>(options, stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "comterm: %s\n", e.what());
        return 1;
    }
    // Both the end of standard input and a stop request leave app.exec(), whose result becomes the
    // exit status.
    terminal->OnEndOfInput = [] { QCoreApplication::quit(); };
    stopRequests.Watch([] { QCoreApplication::quit(); });
    try {
        // Opening is separate from construction, so the error message can name the port as read
        // back from the terminal's port component.
        terminal->Open();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "comterm: %s: %s\n", terminal->Port().Port().c_str(), e.what());
        return 1;
    }
    // Console input starts only once the port is open, and it lives until main returns, so bytes
    // reach the terminal for the whole event loop.
    TConsoleInput input([&](std::string_view bytes) { terminal->Input(bytes); },
                        [&] { terminal->EndOfInput(); });
    return app.exec();
}
