#include "bench_station.h"

#include <unistd.h>

#include <chrono>
#include <stdexcept>

double BenchStation::StartOnSimulator() {
    StartSimulator();
    MakeDatabase();
    return TimedStart();
}

double BenchStation::StartOnDevice(const std::string& device, bool journal) {
    MakeDatabase({{"COMPORT", device}});
    if (!journal) TakeJournalName();
    const double ms = TimedStart();
    if (!journal) {
        // The first row finds out, and the station says so once; that box is no failure here.
        Station().Journal(TJournalKind::kHoming, {});
        if (!WaitUntil(
                [&] { return Station().JournalWriter()->Disabled() && !dialogs.calls.empty(); },
                10000))
            throw std::runtime_error("the journal did not give up");
        dialogs.calls.clear();
    }
    return ms;
}

QString BenchStation::FirstDialog() const {
    return dialogs.calls.empty() ? QString() : dialogs.calls.front().text;
}

// The window is built before the clock starts: only FormCreate is timed.
double BenchStation::TimedStart() {
    char old[4096];
    if (!getcwd(old, sizeof old)) throw std::runtime_error("no current directory");
    if (chdir(dir_.File(".").c_str()) != 0) throw std::runtime_error("cannot enter temp folder");
    form = std::make_unique<TForm1>(&dialogs);
    const auto start = std::chrono::steady_clock::now();
    form->FormCreate();
    const auto end = std::chrono::steady_clock::now();
    if (chdir(old) != 0) throw std::runtime_error("cannot go back");
    return std::chrono::duration<double, std::milli>(end - start).count();
}
