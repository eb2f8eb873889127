#pragma once
// The journal page's chart, as numbers: one lane per station over the days shown, hour by hour,
// with its positionings (bars), refusals (marks) and the stretches without a link (shaded
// bands). No widgets: built from the per-hour read, drawn by TJournalChartView.
//
//   days 2026-12-13..2026-12-13, ST-1 positioned 3 times at 15:xx, lost at 15:30, back 16:15
//   → 24 hours; lane ST-1: positionings[15] = 3, down {15.5, 16.25}

#include <string>
#include <utility>
#include <vector>

#include "store/journal_hours.h"

struct TChartLane {
    std::string station;                          // Windows-1251
    std::vector<int> positionings;                // per hour from the first day's 0:00
    std::vector<int> refusals;                    // the same
    std::vector<std::pair<double, double>> down;  // from, to, in hours from the same start
};

struct TJournalChart {
    std::string first;  // the first day ("2026-12-13")
    int hours = 0;
    int most = 0;  // the largest count of positionings in one hour of any lane
    std::vector<TChartLane> lanes;  // by station name
};

TJournalChart BuildJournalChart(const std::string& first, const std::string& last,
                                const TJournalHours& read);
