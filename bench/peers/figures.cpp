/*
 * Reduces samples to single figures: nearest-rank percentiles within one run, and medians across
 * repeated runs, which Results keeps per library and figure name.
 */
#include "figures.h"

#include <algorithm>
#include <cmath>

namespace peers {

// Nearest rank: with 10 samples, p = 0.99 gives rank ceil(9.9) = 10, the largest; p = 0 gives rank
// 0, clamped to the smallest.
double Percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return NAN;
    std::sort(samples.begin(), samples.end());
    const double rank = std::ceil(p * double(samples.size()));
    const std::size_t index = rank < 1 ? 0 : std::size_t(rank) - 1;
    return samples[std::min(index, samples.size() - 1)];
}

double Median(std::vector<double> values) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // Even counts average the two middle values, e.g. 3 and 5 give 4.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Results::Add(const std::string& library, const Figures& figures) {
    for (const auto& [name, value] : figures) runs_[library][name].push_back(value);
}

double Results::MedianOf(const std::string& library, const std::string& figure) const {
    auto lib = runs_.find(library);
    if (lib == runs_.end()) return NAN;
    auto it = lib->second.find(figure);
    return it == lib->second.end() ? NAN : Median(it->second);
}

}  // namespace peers
