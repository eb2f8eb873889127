#pragma once
// Figures of one run, by name, and what the driver makes of five runs: the median of each.

#include <map>
#include <string>
#include <vector>

namespace peers {

using Figures = std::map<std::string, double>;

// The value at fraction `p` (0..1) of the sorted samples, nearest rank; NaN when empty.
double Percentile(std::vector<double> samples, double p);
double Median(std::vector<double> values);

// Collects the runs of every library and gives the median of each figure.
class Results {
  public:
    void Add(const std::string& library, const Figures& figures);
    // NaN when the library has no run with that figure.
    double MedianOf(const std::string& library, const std::string& figure) const;

  private:
    std::map<std::string, std::map<std::string, std::vector<double>>> runs_;
};

}  // namespace peers
