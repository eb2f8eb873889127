/*
 * Turns the per-hour journal read into chart lanes over a span that runs from 0:00 of the first
 * day to the end of the last day. Each station gets one lane whose hourly vectors are indexed from
 * that start, with positionings and refusals summed into their hour. Link losses and returns
 * become down bands measured in fractional hours. Lanes are created the first time a station
 * appears and come out sorted by station name.
 */
#include "settings/journal_chart.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

namespace {

using namespace std::chrono;

sys_days Day(const std::string& text) {
    int y = 0, m = 0, d = 0;
    std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d);
    // Parses "year-month-day" text. Only the first ten characters of a stored time are passed
    // here.
    return sys_days{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}};
}

// Hours from the start of `first` to a stored time ("2026-12-13 15:07:39.1230").
double HoursSince(sys_days first, const std::string& time) {
    int h = 0, mi = 0;
    double s = 0;
    // The clock part begins at offset 11. A time of 15:07:39.1230 on the first day gives about
    // 15.127 hours.
    std::sscanf(time.c_str() + std::min<std::size_t>(time.size(), 11), "%d:%d:%lf", &h, &mi, &s);
    const double days = static_cast<double>((Day(time.substr(0, 10)) - first).count());
    return days * 24 + h + mi / 60.0 + s / 3600.0;
}

}  // namespace

TJournalChart BuildJournalChart(const std::string& first, const std::string& last,
                                const TJournalHours& read) {
    TJournalChart chart;
    chart.first = first;
    const sys_days start = Day(first);
    // Both days are inclusive, so a first and last day one day apart give 48 hours.
    chart.hours = static_cast<int>((Day(last) - start).count() + 1) * 24;
    std::map<std::string, TChartLane> lanes;
    // Every lane gets vectors of chart.hours zeros when it is created, so later indexing by an
    // in-span hour stays within them.
    auto lane = [&](const std::string& station) -> TChartLane& {
        TChartLane& l = lanes[station];
        if (l.positionings.empty()) {
            l.station = station;
            l.positionings.assign(static_cast<std::size_t>(chart.hours), 0);
            l.refusals.assign(static_cast<std::size_t>(chart.hours), 0);
        }
        return l;
    };
    for (const TJournalHour& h : read.hours) {
        // A record on the second day at hour 5 lands at 24 + 5 = 29. Records outside the span are
        // skipped.
        const long at = static_cast<long>((Day(h.day) - start).count()) * 24 + h.hour;
        if (at < 0 || at >= chart.hours) continue;
        TChartLane& l = lane(h.station);
        l.positionings[static_cast<std::size_t>(at)] += h.positionings;
        l.refusals[static_cast<std::size_t>(at)] += h.refusals;
        // most is the largest single-hour positioning count of any lane, updated after each
        // addition.
        chart.most = std::max(chart.most, l.positionings[static_cast<std::size_t>(at)]);
    }
    // A band from each loss to the next return; a loss with no return lasts to the end, a
    // return with no loss before it began before the start.
    std::map<std::string, double> lostAt;
    for (const TJournalLinkEvent& e : read.links) {
        TChartLane& l = lane(e.station);
        // Clamping puts events outside the span on its edges, so every band stays within 0..hours.
        const double at = std::clamp(HoursSince(start, e.time), 0.0, double(chart.hours));
        if (e.lost) {
            // try_emplace keeps the first of repeated losses, so a band starts at the earliest
            // loss not yet followed by a return.
            lostAt.try_emplace(e.station, at);
        } else {
            const auto it = lostAt.find(e.station);
            l.down.emplace_back(it == lostAt.end() ? 0.0 : it->second, at);
            if (it != lostAt.end()) lostAt.erase(it);
        }
    }
    for (const auto& [station, at] : lostAt) lane(station).down.emplace_back(at, chart.hours);
    for (auto& [station, l] : lanes) chart.lanes.push_back(std::move(l));
    return chart;
}
