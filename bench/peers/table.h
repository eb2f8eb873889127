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

// The figures a reader needs first, in one screen-wide table, with the thread wake-up of the
// same run beside ours minus the floor: p50 and p99 of the 60- and 13-byte packets 10 ms
// apart, throughput, CPU time and voluntary context switches while polling, hang-up time.
void PrintShortTable(std::ostream& out, const Results& results,
                     const std::vector<std::string>& libraries, double wakeupUs);

// Kernel, processor, cores: the machine the figures were taken on.
std::string MachineLine();

}  // namespace peers
