#include "table.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>

namespace peers {

namespace {

std::string Number(double value) {
    if (std::isnan(value)) return "—";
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

std::string Cell(double value, double ours, bool ratio) {
    std::string text = Number(value);
    if (!ratio || std::isnan(value) || std::isnan(ours)) return text;
    // Below what the table shows, a ratio only magnifies noise.
    if (std::fabs(ours) < 0.005 || std::fabs(value) < 0.005) return text;
    char r[32];
    std::snprintf(r, sizeof r, " (%.2f×)", value / ours);
    return text + r;
}

}  // namespace

void PrintTable(std::ostream& out, const Results& results,
                const std::vector<std::string>& libraries,
                const std::vector<std::string>& columns) {
    out << "| library |";
    for (const auto& c : columns) out << ' ' << c << " |";
    out << "\n|---|";
    for (std::size_t i = 0; i < columns.size(); ++i) out << "---:|";
    out << '\n';
    for (const auto& lib : libraries) {
        out << "| " << lib << " |";
        for (const auto& c : columns)
            out << ' ' << Cell(results.MedianOf(lib, c), results.MedianOf("ours", c), HasRatio(c))
                << " |";
        out << '\n';
    }
}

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
