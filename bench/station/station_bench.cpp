// How quickly the operator station answers and what it costs while it runs:
//  - profile choice to the first byte of "setPos" on the line, and status report written on
//    the line to the new position text, both against a controller stand-in on a
//    pseudo-terminal that this program owns and time-stamps;
//  - a scanned profile code to the first byte of "setPos", beside a click measured the same
//    way, and the import of a cut list of 10,000 pieces;
//  - start-up time beyond the protocol's own pauses, CPU while polling and peak resident
//    memory, against ctlsim.
// Options: --choices N (200), --reports N (200), --starts N (5), --poll-seconds N (10).

#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

#include "../../tests/e2e/drill_measures.h"
#include "bench_station.h"
#include "figures.h"
#include "pty_controller.h"
#include "store/orders.h"
#include "store/settings_schema.h"
#include "store/table_access.h"
#include "support/temp_folder.h"
#include "support/test_connection.h"
#include "text/cp1251.h"

namespace {

using Clock = std::chrono::steady_clock;

// The start-up sequence pauses 100 ms after each of its eight commands and 500 ms for the
// report after "GET_ALL".
constexpr double kStartupPausesMs = 8 * 100 + 500;
// The silence the station keeps between two commands on the line.
constexpr double kCommandGapMs = 50;
// Controller units per millimetre with the database's default scale (4000 pulses per 5 mm).
constexpr std::int32_t kUnitsPerMm = 800;

struct Options {
    int choices = 200;
    int reports = 200;
    int starts = 5;
    int pollSeconds = 10;
};

Options ParseOptions(int argc, char** argv) {
    Options o;
    std::map<std::string, int*> known{{"--choices", &o.choices},
                                      {"--reports", &o.reports},
                                      {"--starts", &o.starts},
                                      {"--poll-seconds", &o.pollSeconds}};
    for (int i = 1; i < argc; ++i) {
        auto it = known.find(argv[i]);
        if (it == known.end() || i + 1 >= argc || std::atoi(argv[i + 1]) <= 0)
            throw std::runtime_error(std::string("usage: station_bench [--choices N] "
                                                 "[--reports N] [--starts N] "
                                                 "[--poll-seconds N]; bad: ") +
                                     argv[i]);
        *it->second = std::atoi(argv[++i]);
    }
    return o;
}

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void RequireQuiet(const BenchStation& station, const char* phase) {
    const QString shown = station.FirstDialog();
    if (!shown.isEmpty())
        throw std::runtime_error(std::string(phase) + ": the station showed \"" +
                                 shown.toStdString() + "\"");
}

FigureRow Row(std::string what, double value, const std::string& unit, double limit) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f %s", value, unit.c_str());
    char target[48] = "";
    if (limit > 0) std::snprintf(target, sizeof target, "< %g %s", limit, unit.c_str());
    return {std::move(what), text, target, limit <= 0 || value < limit};
}

// ---- start-up, CPU and memory against ctlsim ----

struct RunCosts {
    double coldStartMs = 0;
    double cpuShare = 0;  // of one core
    std::int64_t peakKiB = 0;
    std::int64_t residentKiB = 0;
};

RunCosts MeasureColdStartAndPolling(int pollSeconds) {
    BenchStation station;
    RunCosts costs;
    costs.coldStartMs = station.StartOnSimulator();
    RequireQuiet(station, "start-up");
    station.Serve(1000);  // the first reports and the poll settle
    const double cpu = CpuSeconds();
    const auto start = Clock::now();
    station.Serve(pollSeconds * 1000);
    costs.cpuShare = (CpuSeconds() - cpu) / (MsBetween(start, Clock::now()) / 1000);
    RequireQuiet(station, "polling");
    costs.peakKiB = PeakResidentKiB();
    costs.residentKiB = ResidentKiB();
    return costs;
}

std::vector<double> MeasureWarmStarts(int count) {
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        BenchStation station;
        ms.push_back(station.StartOnSimulator());
        RequireQuiet(station, "start-up");
    }
    return ms;
}

// ---- latencies against a pseudo-terminal of our own ----

struct ChoiceSample {
    double latencyMs;
    double holdOffOwedMs;  // what the command gap after the latest poll required
};

// Chooses a profile and returns when the first copy of its "setPos" reached the line.
ChoiceSample TimedChoice(BenchStation& station, PtyController& line, int row) {
    const std::size_t before = line.PositioningArrivals().size();
    const auto chosen = Clock::now();
    station.ChooseProfile(row);
    if (!station.WaitUntil([&] { return line.PositioningArrivals().size() > before; }, 5000))
        throw std::runtime_error("no \"setPos\" reached the line");
    const double latency = MsBetween(chosen, line.PositioningArrivals()[before]);
    // Read only now: a poll written just before the choice may reach the line after it, but
    // always before the "setPos" it held back, and the gate keeps the next poll away until the
    // second copy.
    const double sincePoll = MsBetween(line.LastPoll(), chosen);
    return {latency, std::max(0.0, kCommandGapMs - sincePoll)};
}

// Waits for the next poll to arrive, then until `afterMs` past it.
void AfterNextPoll(BenchStation& station, PtyController& line, double afterMs) {
    const std::uint64_t polls = line.Polls();
    if (!station.WaitUntil([&] { return line.Polls() > polls; }, 5000))
        throw std::runtime_error("the poll stopped");
    while (MsBetween(line.LastPoll(), Clock::now()) < afterMs) station.Serve(1);
}

// Choices made well after a poll, so the command gap holds nothing back: the station's own path.
std::vector<ChoiceSample> ChoicesClearOfPoll(BenchStation& s, PtyController& line, int count) {
    std::vector<ChoiceSample> samples;
    for (int i = 0; i < count; ++i) {
        s.Serve(60);
        AfterNextPoll(s, line, kCommandGapMs + 10);
        samples.push_back(TimedChoice(s, line, i % s.ProfileCount()));
    }
    return samples;
}

// Choices at any moment of the poll's cycle, as an operator makes them. One that comes within
// 50 ms of a poll waits out the silence the controller needs between two commands; the table
// shows the figure with and without that wait.
std::vector<ChoiceSample> ChoicesAnyPhase(BenchStation& s, PtyController& line, int count) {
    std::vector<ChoiceSample> samples;
    for (int i = 0; i < count; ++i) {
        s.Serve(150 + (i * 37) % 100);  // steps through the 100 ms cycle
        samples.push_back(TimedChoice(s, line, i % s.ProfileCount()));
    }
    return samples;
}

// Reports with a new position each, written from another thread while the station idles; the
// latency runs to the moment the position field's text changes.
std::vector<double> ReportsToPositionText(BenchStation& s, PtyController& line, int count) {
    std::map<QString, Clock::time_point> shown;
    auto connection =
        QObject::connect(s.Form().Curr_poz, &QLineEdit::textChanged,
                         [&](const QString& text) { shown.emplace(text, Clock::now()); });
    std::vector<Clock::time_point> written(static_cast<std::size_t>(count));
    std::thread writer([&] {
        for (int i = 0; i < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150 + (i * 53) % 100));
            written[static_cast<std::size_t>(i)] = line.Report((i + 1) * kUnitsPerMm);
        }
    });
    const QString last = QString::number(count);
    const bool all = s.WaitUntil([&] { return shown.count(last) > 0; }, count * 300 + 5000);
    writer.join();
    QObject::disconnect(connection);
    if (!all) throw std::runtime_error("the last position never showed");

    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        auto it = shown.find(QString::number(i + 1));
        if (it == shown.end()) throw std::runtime_error("a position never showed");
        ms.push_back(MsBetween(written[static_cast<std::size_t>(i)], it->second));
    }
    return ms;
}

// The same choice made by scanning the profile's code, alternating with clicks so both meet
// the same line and the same machine state: the scan's path beyond a click is its lookup.
struct ScanSamples {
    std::vector<double> scans, clicks;
};

ScanSamples ScansAgainstClicks(BenchStation& s, PtyController& line, int count) {
    ScanSamples out;
    for (int i = 0; i < 2 * count; ++i) {
        s.Serve(60);
        AfterNextPoll(s, line, kCommandGapMs + 10);
        const int row = (i / 2) % s.ProfileCount();
        const std::size_t before = line.PositioningArrivals().size();
        const auto chosen = Clock::now();
        if (i % 2)
            s.Station().Scan(QStringLiteral("CODE-%1").arg(row));
        else
            s.ChooseProfile(row);
        if (!s.WaitUntil([&] { return line.PositioningArrivals().size() > before; }, 5000))
            throw std::runtime_error("no \"setPos\" reached the line");
        (i % 2 ? out.scans : out.clicks)
            .push_back(MsBetween(chosen, line.PositioningArrivals()[before]));
    }
    return out;
}

// Each profile gets the code CODE-<its line>; the station's watch reads them.
void GiveProfilesCodes(BenchStation& s) {
    TIBQuery query(s.Station().IBDatabase1, s.Station().IBTransaction1);
    std::vector<std::string> names;
    ReadTable(query, "select g.name from goods g",
              [&](TIBQuery& q) { names.push_back(q.Fields(0).AsString()); });
    for (std::size_t i = 0; i < names.size(); ++i)
        SetProfileCodes(s.Station().IBTransaction1, query, names[i],
                        {"CODE-" + std::to_string(i)});
    s.Station().RefreshOrders();
    s.Serve(500);
}

// A cut list of `pieces` items read and imported into a fresh database; the ms of each step.
std::pair<double, double> MeasureImport(int pieces) {
    TempFolder folder;
    const std::string path = folder.File("MV.GDB");
    TNewDatabaseOptions options;
    options.Password = "x";
    CreateSettingsDatabase(path, options);
    const char* profiles[] = {"Импост WDS 58 мм", "Импост Rehau 60 мм", "Импост KBE 70 мм",
                              "Импост Veka 70 мм", "Импост Salamander 76"};
    std::string list = "Заказ;Позиция;Деталь;Профиль;Количество;Длина\n";
    for (int i = 0; i < pieces; ++i)
        list += "BIG-1;" + std::to_string(i + 1) + ";BIG-1-" + std::to_string(i + 1) + ";" +
                profiles[i % 5] + ";" + std::to_string(1 + i % 4) + ";1180,5\n";
    TestConnection c(path);
    TIBTransaction& transaction = c.transaction;
    TIBQuery& query = c.query;
    const auto start = Clock::now();
    const std::vector<TCutListItem> items = ReadCutList(list);
    const auto read = Clock::now();
    ImportCutList(transaction, query, items, false);
    const auto stored = Clock::now();
    if (ReadOrders(query, true).size() != static_cast<std::size_t>(pieces))
        throw std::runtime_error("the import lost pieces");
    return {MsBetween(start, read), MsBetween(read, stored)};
}

struct LineLatencies {
    std::vector<ChoiceSample> clear, anyPhase, clearWithoutJournal;
    std::vector<double> reports;
    ScanSamples scans;
};

// The same choices on a station that keeps no journal: what a journal row adds to the line.
std::vector<ChoiceSample> ChoicesWithoutJournal(const Options& o) {
    PtyController line;
    BenchStation station;
    station.StartOnDevice(line.Device(), /*journal=*/false);
    if (!station.WaitUntil([&] { return station.Station().stationState.HomeOk == 1; }))
        throw std::runtime_error("the station never saw the machine homed");
    std::vector<ChoiceSample> samples = ChoicesClearOfPoll(station, line, o.choices);
    RequireQuiet(station, "profile choices without the journal");
    return samples;
}

LineLatencies MeasureLatencies(const Options& o) {
    PtyController line;
    BenchStation station;
    station.StartOnDevice(line.Device());
    RequireQuiet(station, "start-up on the pseudo-terminal");
    if (!station.WaitUntil([&] { return station.Station().stationState.HomeOk == 1; }))
        throw std::runtime_error("the station never saw the machine homed");
    LineLatencies out;
    out.clear = ChoicesClearOfPoll(station, line, o.choices);
    out.anyPhase = ChoicesAnyPhase(station, line, o.choices);
    RequireQuiet(station, "profile choices");
    out.reports = ReportsToPositionText(station, line, o.reports);
    GiveProfilesCodes(station);
    out.scans = ScansAgainstClicks(station, line, o.choices);
    RequireQuiet(station, "scans");
    out.clearWithoutJournal = ChoicesWithoutJournal(o);
    return out;
}

// ---- the table ----

std::vector<double> Latencies(const std::vector<ChoiceSample>& s, bool lessHoldOff) {
    std::vector<double> ms;
    for (const auto& c : s) ms.push_back(c.latencyMs - (lessHoldOff ? c.holdOffOwedMs : 0));
    return ms;
}

void AddPercentiles(std::vector<FigureRow>& rows, const std::string& what,
                    const std::vector<double>& ms, double limit) {
    rows.push_back(Row(what + " p50", Percentile(ms, 0.50), "ms", 0));
    rows.push_back(Row(what + " p99", Percentile(ms, 0.99), "ms", limit));
}

std::vector<FigureRow> Table(const RunCosts& run, const std::vector<double>& warm,
                             const LineLatencies& lat, std::pair<double, double> import) {
    std::vector<FigureRow> rows;
    AddPercentiles(rows, "choice -> setPos, clear of the poll", Latencies(lat.clear, false), 5);
    AddPercentiles(rows, "  the same, station keeping no journal",
                   Latencies(lat.clearWithoutJournal, false), 5);
    AddPercentiles(rows, "choice -> setPos, any phase", Latencies(lat.anyPhase, false), 5);
    AddPercentiles(rows, "  the same less the 50 ms gap owed", Latencies(lat.anyPhase, true), 5);
    AddPercentiles(rows, "scanned code -> setPos, clear of the poll", lat.scans.scans, 5);
    AddPercentiles(rows, "  click -> setPos, the same moments", lat.scans.clicks, 5);
    AddPercentiles(rows, "report -> Curr_poz text", lat.reports, 5);
    rows.push_back(Row("cut list of 10,000 pieces, read", import.first, "ms", 0));
    rows.push_back(Row("cut list of 10,000 pieces, imported", import.second, "ms", 0));
    rows.push_back(
        Row("start-up beyond pauses, first (cold)", run.coldStartMs - kStartupPausesMs, "ms", 200));
    if (!warm.empty()) {
        rows.push_back(Row("start-up beyond pauses, later, median",
                           Percentile(warm, 0.5) - kStartupPausesMs, "ms", 200));
        rows.push_back(Row("start-up beyond pauses, later, worst",
                           *std::max_element(warm.begin(), warm.end()) - kStartupPausesMs, "ms",
                           200));
    }
    rows.push_back(Row("CPU while polling", run.cpuShare * 100, "% of a core", 2));
    rows.push_back(Row("peak resident memory", run.peakKiB / 1024.0, "MiB", 0));
    rows.push_back(Row("resident memory after polling", run.residentKiB / 1024.0, "MiB", 0));
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
    try {
        const Options o = ParseOptions(argc, argv);
        WidgetTestApp();
        // First, while the process holds one station only, so the memory figures are its own.
        std::printf("start-up and %d s of polling against ctlsim...\n", o.pollSeconds);
        const RunCosts run = MeasureColdStartAndPolling(o.pollSeconds);
        std::printf("%d more start-ups...\n", o.starts - 1);
        const std::vector<double> warm = MeasureWarmStarts(o.starts - 1);
        std::printf("%d choices twice and %d reports on a pseudo-terminal...\n", o.choices,
                    o.reports);
        const LineLatencies lat = MeasureLatencies(o);
        std::printf("a cut list of 10,000 pieces...\n");
        const std::pair<double, double> import = MeasureImport(10000);
        PrintTable(Table(run, warm, lat, import));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "station_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
