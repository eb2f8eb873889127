#pragma once
// The one table: a row per library, a column per figure, each cell the median of the runs
// and its ratio to ours.

#include <ostream>
#include <string>
#include <vector>

#include "figures.h"

namespace peers {

void PrintTable(std::ostream& out, const Results& results,
                const std::vector<std::string>& libraries, const std::vector<std::string>& columns);

// Kernel, processor, cores: the machine the figures were taken on.
std::string MachineLine();

}  // namespace peers
