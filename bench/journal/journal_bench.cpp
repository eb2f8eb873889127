// A year of a busy line's journal (1,000,000 rows): a day, a week and a month read from the
// database, through `mvdb journal` and on the settings window's journal page, without and with
// the index on time, and the longest gap between two of the station's polls while the page
// shows them; and the page's chart of the whole year, counted per hour by the database, then
// built and painted; and the whole year on the page (the newest rows in the grid, every row
// in its CSV file) with the station's memory.
//
//   journal_bench [--rows N] [--runs N]
//
// Each figure is the median of N runs (5 by default), after one read that warms the engine's
// cache; a gap is the longest of all runs. "without" is the same database with the index made
// inactive, as a station finds an older database where its user may not make the index. The
// database is made once and kept (year_journal.h); each run works on a copy.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/test_connection.h"
#include "page_station.h"
#include "settings/journal_chart_view.h"
#include "store/journal.h"
#include "store/journal_hours.h"
#include "store/lock_folder.h"
#include "store/table_access.h"
#include "year_journal.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::array<TDays, 3> kRanges{kDay, kWeek, kMonth};

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double Timed(const std::function<void()>& run) {
    const auto start = Clock::now();
    run();
    return MsSince(start);
}

struct Figures {
    std::array<int, 3> rows{};
    std::array<double, 3> read{}, mvdb{}, page{}, gap{};
    double chartRead = 0, chartBuild = 0, chartPaint = 0;  // the year's chart
    int chartHours = 0;
    double csvMs = 0;  // the month's CSV built and written here, on the calling thread
    double exportMs = 0, exportGap = 0;  // "Экспорт CSV" of the month on the page
    // The year on the page (its newest rows in the grid), and its CSV from the database.
    TPageFigures year, yearExport, yearWhole;
    // The station's resident memory with each shown; the year with every row in the grid.
    double monthMb = 0, yearMb = 0, yearWholeMb = 0;
    std::string plan;
};

// `mvdb journal` in a process of its own, its listing thrown away, as a script would run it.
void RunMvdb(const std::string& database, const TDays& days) {
    std::vector<std::string> args{"mvdb",     "journal", database, "--since",
                                  days.First, "--until", days.Last};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, MVDB_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || status != 0) {
        std::fprintf(stderr, "mvdb journal failed on %s\n", database.c_str());
        std::exit(1);
    }
}

void MeasureMvdb(const std::string& database, int runs, Figures& figures) {
    for (std::size_t r = 0; r < kRanges.size(); ++r) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i)
            times.push_back(Timed([&] { RunMvdb(database, kRanges[r]); }));
        figures.mvdb[r] = Median(times);
    }
}

// The chart of the whole year: its counts per hour read, the chart built, and painted 1000 pixels
// wide (a column of pixels for about nine hours).
void MeasureChart(TIBQuery& q, TIBTransaction& tr, int runs, Figures& figures) {
    const TDays& year = kYear;
    std::vector<double> reads, builds, paints;
    for (int i = 0; i < runs; ++i) {
        TJournalHours hours;
        reads.push_back(Timed([&] { hours = ReadJournalHours(q, year.First, DayAfter(year.Last)); }));
        tr.Commit();
        figures.chartHours = static_cast<int>(hours.hours.size());
        TJournalChart chart;
        builds.push_back(Timed([&] { chart = BuildJournalChart(year.First, year.Last, hours); }));
        TJournalChartView view;
        view.resize(1000, 200);
        view.SetChart(std::move(chart));
        paints.push_back(Timed([&] { view.grab(); }));
    }
    figures.chartRead = Median(reads);
    figures.chartBuild = Median(builds);
    figures.chartPaint = Median(paints);
}

// ReadJournal on a connection that is already made, as the page's reader does after its first
// read; and the month's CSV file built and written in one go, as "Экспорт CSV" does (on a
// thread of its own).
void MeasureReads(const std::string& database, int runs, Figures& figures) {
    TestConnection c(database);
    TIBTransaction& tr = c.transaction;
    TIBQuery& q = c.query;
    auto read = [&](const TDays& days) {
        auto rows = ReadJournal(q, days.First, DayAfter(days.Last));
        tr.Commit();
        return rows;
    };
    read(kDay);
    figures.plan = q.Plan();
    tr.Commit();
    for (std::size_t r = 0; r < kRanges.size(); ++r) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i)
            times.push_back(
                Timed([&] { figures.rows[r] = static_cast<int>(read(kRanges[r]).size()); }));
        figures.read[r] = Median(times);
    }
    const auto month = read(kMonth);
    std::vector<double> times;
    const std::string csv = database + ".csv";
    for (int i = 0; i < runs; ++i)
        times.push_back(Timed(
            [&] { std::ofstream(csv, std::ios::binary | std::ios::trunc) << JournalCsv(month); }));
    figures.csvMs = Median(times);
    MeasureChart(q, tr, runs, figures);
}

// This process's resident memory, in megabytes.
double ResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::atof(line.c_str() + 6) / 1024;
    return 0;
}

// With `withYear`, then also the whole year once: shown, and exported.
void MeasurePage(const std::string& database, int runs, bool withYear, Figures& figures) {
    PageStation station(database);
    station.Show(kDay);
    for (std::size_t r = 0; r < kRanges.size(); ++r) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            const TPageFigures page = station.Show(kRanges[r]);
            if (page.Rows != figures.rows[r] || page.Polls < 5) {
                std::fprintf(stderr, "the page showed %d rows of %d, with %d polls\n%s", page.Rows,
                             figures.rows[r], page.Polls, station.Errors().c_str());
                std::exit(1);
            }
            times.push_back(page.ShowMs);
            figures.gap[r] = std::max(figures.gap[r], page.LongestGapMs);
        }
        figures.page[r] = Median(times);
    }
    // The month is shown last.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const TPageFigures page = station.Export(database + ".page.csv");
        times.push_back(page.ShowMs);
        figures.exportGap = std::max(figures.exportGap, page.LongestGapMs);
    }
    figures.exportMs = Median(times);
    figures.monthMb = ResidentMb();
    if (withYear) {
        figures.year = station.Show(kYear);
        figures.yearMb = ResidentMb();
        figures.yearExport = station.Export(database + ".year.csv");
        station.KeepRows(static_cast<std::size_t>(-1));
        figures.yearWhole = station.Show(kYear);
        figures.yearWholeMb = ResidentMb();
    }
    if (!station.Errors().empty()) {
        std::fprintf(stderr, "%s", station.Errors().c_str());
        std::exit(1);
    }
}

void SetIndexActive(const std::string& database, bool active) {
    TestConnection c(database);
    ChangeData(c.transaction, c.query,
               active ? "alter index journal_time active" : "alter index journal_time inactive",
               {});
}

Figures Measure(const std::string& database, int runs, bool withYear) {
    Figures figures;
    MeasureMvdb(database, runs, figures);  // first: another process needs the file to itself
    MeasureReads(database, runs, figures);
    MeasurePage(database, runs, withYear, figures);
    return figures;
}

void PrintRow(const char* what, const char* index, const std::array<double, 3>& values) {
    std::printf("| %s | %s | %.1f | %.1f | %.1f |\n", what, index, values[0], values[1], values[2]);
}

void Print(int rows, const Figures& without, const Figures& with) {
    std::printf("\n%d journal rows; plan of a read: %s (without the index: %s)\n\n", rows,
                with.plan.c_str(), without.plan.c_str());
    std::printf("| figure | index | day | week | month |\n|---|---|---:|---:|---:|\n");
    std::printf("| rows | | %d | %d | %d |\n", with.rows[0], with.rows[1], with.rows[2]);
    for (const auto& [what, field] :
         std::initializer_list<std::pair<const char*, std::array<double, 3> Figures::*>>{
             {"database read, ms", &Figures::read},
             {"`mvdb journal`, ms", &Figures::mvdb},
             {"page: \"Показать\" to the rows painted, ms", &Figures::page},
             {"page: longest gap between two polls, ms", &Figures::gap}}) {
        PrintRow(what, "without", without.*field);
        PrintRow(what, "with", with.*field);
    }
    std::printf(
        "\nThe month's rows as CSV, built and written in one go: %.0f ms; \"Экспорт CSV\" of the "
        "month on the page: %.0f ms, longest gap between two polls meanwhile: %.1f ms\n",
        with.csvMs, with.exportMs, with.exportGap);
    std::printf(
        "The year's chart: %d station-hours counted by the database in %.0f ms (without the "
        "index: %.0f ms), built in %.1f ms, painted 1000 pixels wide in %.1f ms\n",
        with.chartHours, with.chartRead, without.chartRead, with.chartBuild, with.chartPaint);
    std::printf(
        "The year on the page: %d rows shown (the newest) in %.0f ms, longest gap between two "
        "polls %.1f ms; its \"Экспорт CSV\" (every row, from the database) %.0f ms, gap %.1f "
        "ms; the station's resident memory with the month shown %.0f MB, with the year %.0f MB\n"
        "Every row of the year in the grid instead: %d rows in %.0f ms, gap %.1f ms, resident "
        "memory %.0f MB\n",
        with.year.Rows, with.year.ShowMs, with.year.LongestGapMs, with.yearExport.ShowMs,
        with.yearExport.LongestGapMs, with.monthMb, with.yearMb, with.yearWhole.Rows,
        with.yearWhole.ShowMs, with.yearWhole.LongestGapMs, with.yearWholeMb);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    EnsureLockFolder();
    int rows = 1000000, runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--rows")
            rows = std::atoi(argv[i + 1]);
        else if (option == "--runs")
            runs = std::atoi(argv[i + 1]);
    }
    if (rows <= 0 || runs <= 0 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: journal_bench [--rows N] [--runs N]\n");
        return 2;
    }
    const std::string kept = YearJournal(rows);
    std::string folder =
        (std::filesystem::temp_directory_path() / "talvo-journal-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    const std::string database = folder + "/MV.GDB";
    std::filesystem::copy_file(kept, database);

    SetIndexActive(database, false);
    const Figures without = Measure(database, runs, false);
    const auto start = Clock::now();
    SetIndexActive(database, true);
    std::printf("index made active again (built over every row): %.0f ms\n", MsSince(start));
    const Figures with = Measure(database, runs, true);
    Print(rows, without, with);
    std::filesystem::remove_all(folder);
    return 0;
}
