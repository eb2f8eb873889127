// A second operator station in a process of its own, for the drills that need one: another
// station on the same port or database, or a station killed outright.
//
//   station_probe DIR [--insert-profile NAME LENGTH | --set-parameter KEY VALUE]
//
// Starts the station in DIR (where its MV.GDB lies, unless TALVO_DATABASE names another
// location), answering its dialogs by writing them to standard output as "DIALOG<TAB>text".
// With a change, makes it exactly as the settings window does (the change steps, then the
// reload) and writes "CONFIRMED", or "REFUSED<TAB>message". Then writes "READY" and keeps
// running until its standard input closes. NAME and VALUE are UTF-8.
//
// Lines on standard input, fields split by TABs, act on the running station:
//   reload                      reads the profile list and the parameters again, writes each
//                               list line as "PROFILE<TAB>line", "MAX_L<TAB>value", "RELOADED"
//   --set-parameter KEY VALUE   a change as above (also --insert-profile NAME LENGTH)

#include <unistd.h>

#include <QApplication>
#include <QListWidget>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/quiet_dialogs.h"
#include "station/operator_window.h"
#include "store/lock_folder.h"
#include "store/statements.h"
#include "store/table_access.h"
#include "text/cp1251.h"

namespace {

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class PrintedDialogs : public QuietDialogs {
  private:
    void Note(const QString& text) override { Say("DIALOG\t" + text.toStdString()); }
};

void MakeChange(TStation& station, const std::vector<std::string>& args) {
    try {
        if (args[0] == "--insert-profile") {
            ChangeData(station.IBTransaction1, station.IBQuery1, kInsertProfile,
                       {Utf8ToCp1251(args[1]), args[2]});
            station.FillProfileList();
        } else {
            ChangeData(station.IBTransaction1, station.IBQuery1, kUpdateParameter,
                       {Utf8ToCp1251(args[2]), args[1]});
            station.ReloadParameters();
        }
        Say("CONFIRMED");
    } catch (const std::exception& e) {
        Say(std::string("REFUSED\t") + e.what());
    }
}

void Reload(TForm1& form) {
    try {
        form.station.FillProfileList();
        form.station.ReloadParameters();
        for (int i = 0; i < form.ListBox1->count(); ++i)
            Say("PROFILE\t" + form.ListBox1->item(i)->text().toStdString());
        Say("MAX_L\t" + Cp1251ToUtf8(form.station.machineParameters.MAX_L));
        Say("RELOADED");
    } catch (const std::exception& e) {
        Say(std::string("REFUSED\t") + e.what());
    }
}

void Command(TForm1& form, const std::string& line) {
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    if (fields[0] == "reload")
        Reload(form);
    else if (fields.size() == 3)
        MakeChange(form.station, fields);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr,
                     "usage: station_probe DIR [--insert-profile NAME LENGTH | "
                     "--set-parameter KEY VALUE]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (chdir(argv[1]) != 0) return 2;
    EnsureLockFolder();

    PrintedDialogs dialogs;
    TForm1 form(&dialogs);
    if (const char* location = std::getenv("TALVO_DATABASE"))
        form.station.SetDatabaseLocation(location);
    form.FormCreate();
    if (argc == 5) MakeChange(form.station, {argv[2], argv[3], argv[4]});
    Say("READY");

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[512];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            Command(form, line);
        }
    });
    return app.exec();
}
