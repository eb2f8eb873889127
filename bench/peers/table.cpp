/*
 * Renders benchmark results as Markdown tables: one row per library, each cell the median of that
 * library's runs for one figure, followed by its ratio to the "ours" row when the figure is not a
 * loss or reply count. PrintTable and PrintShortTable both go through PrintColumns, which takes
 * (figure, heading) pairs. PrintTable uses each figure's name as its heading. PrintShortTable
 * picks eight figures under shorter headings and adds a line that puts the thread wake-up next to
 * ours minus the floor. MachineLine describes the host from uname and /proc/cpuinfo.
 */
#include "table.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <utility>

namespace peers {

namespace {

// NaN prints as a dash. Values of 100 or more, and whole numbers, get no decimals, values from 10
// up get one, and smaller ones get two: 1234.56 gives "1235", 12.345 gives "12.3", 3.0 gives "3",
// 0.456 gives "0.46".
std::string Number(double value) {
    if (std::isnan(value)) return "—";
    // Zeroing makes the value equal its floor, so it takes the "%.0f" branch and prints "0".
    if (std::fabs(value) < 0.005) value = 0;  // no "-0.00" from clock rounding
    char text[32];
    const double magnitude = std::fabs(value);
    std::snprintf(text, sizeof text,
                  magnitude >= 100 || value == std::floor(value) ? "%.0f"
                  : magnitude >= 10                              ? "%.1f"
                                                                 : "%.2f",
                  value);
    return text;
}

// Lost packets and reply counts read as they are; a ratio of them says nothing.
bool HasRatio(const std::string& column) {
    return column.find("lost") == std::string::npos && column.find("replies") == std::string::npos;
}

// With 15 against ours at 10, this gives "15.0 (1.50×)". The "ours" row itself shows "(1.00×)"
// whenever its value is non-zero.
std::string Cell(double value, double ours, bool ratio) {
    std::string text = Number(value);
    if (!ratio || std::isnan(value) || std::isnan(ours)) return text;
    // Below what the table shows, a ratio only magnifies noise.
    if (std::fabs(ours) < 0.005 || std::fabs(value) < 0.005) return text;
    char r[32];
    std::snprintf(r, sizeof r, " (%.2f×)", value / ours);
    return text + r;
}

// How a library's row is headed: ours with its events handled on the event thread is named as
// the README's table names it.
std::string RowName(const std::string& library) {
    return library == "ours-direct" ? "ours, direct" : library;
}

// One row per library; each column is (figure, heading).
void PrintColumns(std::ostream& out, const Results& results,
                  const std::vector<std::string>& libraries,
                  const std::vector<std::pair<std::string, std::string>>& columns) {
    // The header row, then Markdown's alignment row with every figure column right-aligned.
    out << "| library |";
    for (const auto& c : columns) out << ' ' << c.second << " |";
    out << "\n|---|";
    for (std::size_t i = 0; i < columns.size(); ++i) out << "---:|";
    out << '\n';
    for (const auto& lib : libraries) {
        out << "| " << RowName(lib) << " |";
        for (const auto& c : columns)
            out << ' '
                << Cell(results.MedianOf(lib, c.first), results.MedianOf("ours", c.first),
                        HasRatio(c.first))
                << " |";
        out << '\n';
    }
}

}  // namespace

// Each figure's own name doubles as its column heading.
void PrintTable(std::ostream& out, const Results& results,
                const std::vector<std::string>& libraries,
                const std::vector<std::string>& columns) {
    std::vector<std::pair<std::string, std::string>> named;
    for (const auto& c : columns) named.emplace_back(c, c);
    PrintColumns(out, results, libraries, named);
}

void PrintShortTable(std::ostream& out, const Results& results,
                     const std::vector<std::string>& libraries, double wakeupUs) {
    // The first string of each pair must match a column name the measurements produce, such as
    // "60B 10ms p50", or the cell finds no runs.
    PrintColumns(out, results, libraries,
                 {{"60B 10ms p50", "60B p50 µs"},
                  {"60B 10ms p99", "60B p99 µs"},
                  {"13B 10ms p50", "13B p50 µs"},
                  {"13B 10ms p99", "13B p99 µs"},
                  {"tput pkt/s", "pkt/s"},
                  {"poll CPU ms", "poll CPU ms"},
                  {"poll vol cs", "poll vol cs"},
                  {"hang-up ms", "hang-up ms"}});
    // With ours at 80 µs and the floor at 50 µs, this prints 30 µs beside the wake-up. If either
    // median is NaN, the difference is NaN and prints as a dash.
    const double ours = results.MedianOf("ours", "60B 10ms p50");
    const double floor = results.MedianOf("floor", "60B 10ms p50");
    out << "\nOne thread wake-up (eventfd write to the woken thread's return from poll), p50: "
        << Number(wakeupUs)
        << " µs; ours minus the floor at 60 B 10 ms, p50: " << Number(ours - floor) << " µs; 13 B: "
        << Number(results.MedianOf("ours", "13B 10ms p50") -
                  results.MedianOf("floor", "13B 10ms p50"))
        << " µs.\n";
}

// Takes the text after ": " on the first "model name" line and keeps "unknown processor" when
// /proc/cpuinfo is missing or has no such line. It returns "<model>, <n> cores, Linux <release>",
// counting the processors online.
std::string MachineLine() {
    utsname u{};
    uname(&u);
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line, model = "unknown processor";
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    return model + ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores, Linux " +
           u.release;
}

}  // namespace peers
