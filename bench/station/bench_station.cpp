#include "bench_station.h"

#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "store/table_access.h"

double BenchStation::StartOnSimulator() {
    StartSimulator();
    MakeDatabase();
    return TimedStart();
}

double BenchStation::StartOnDevice(const std::string& device, bool journal) {
    MakeDatabase({{"COMPORT", device}});
    if (!journal) {
        // The name taken by a view: the table cannot be made, as for a user without the right.
        TIBDatabase db;
        db.SetDatabaseName(DatabaseLocation());
        db.Connect();
        TIBTransaction tr(db);
        TIBQuery q(db, tr);
        ChangeData(tr, q, "drop table journal", {});
        ChangeData(tr, q, "create view journal (x) as select 1 from rdb$database", {});
    }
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
