#pragma once
// Summaries of measured samples and the table the benchmark prints.

#include <cstdint>
#include <string>
#include <vector>

// The value below which `fraction` of the samples lie (nearest rank); 0 for no samples.
double Percentile(std::vector<double> samples, double fraction);

// Peak resident memory of this process in KiB (the kernel's high-water mark).
std::int64_t PeakResidentKiB();

struct FigureRow {
    std::string what;
    std::string value;
    std::string target;  // empty when the figure has no target
    bool met = true;
};

void PrintTable(const std::vector<FigureRow>& rows);

// "12.34 ms" and the like.
std::string Ms(double ms);
