// A second operator station in a process of its own, for the drills that need one: another
// station on the same port or database, or a station killed outright.
//
//   station_probe DIR [--insert-profile NAME LENGTH | --set-parameter KEY VALUE]
//
// Starts the station in DIR (where its MV.GDB lies), answering its dialogs by writing them to
// standard output as "DIALOG<TAB>text". With a change, makes it exactly as the settings window
// does (the change steps, then the reload) and writes "CONFIRMED", or "REFUSED<TAB>message".
// Then writes "READY" and keeps running until its standard input closes. NAME and VALUE are
// UTF-8.

#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "station/dialogs.h"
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

class PrintedDialogs : public TDialogs {
  public:
    void ErrorBox(const QString&, const QString& text) override { Show(text); }
    void WarningBox(const QString&, const QString& text) override { Show(text); }
    void InformationBox(const QString& text) override { Show(text); }
    void MessageBox(const QString& text) override { Show(text); }
    void StandardErrorBox(const QString& text) override { Show(text); }
    std::optional<QString> Query(const QString&, const QString& prompt, const QString&,
                                 bool) override {
        Show(prompt);
        return std::nullopt;
    }

  private:
    static void Show(const QString& text) { Say("DIALOG\t" + text.toStdString()); }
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
    form.FormCreate();
    if (argc == 5) MakeChange(form.station, {argv[2], argv[3], argv[4]});
    Say("READY");

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char byte;
        if (read(STDIN_FILENO, &byte, 1) <= 0) app.quit();
    });
    return app.exec();
}
