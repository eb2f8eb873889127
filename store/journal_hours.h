#pragma once
// The shop journal per hour, as its chart draws it: positionings and refusals counted per
// station and hour by the database itself (a year of a busy line is 8,760 hours, not a million
// rows), and the moments each station's line was lost and came back.

#include <string>
#include <vector>

class TIBQuery;

struct TJournalHour {
    std::string station;  // Windows-1251
    std::string day;      // "2026-12-13"
    int hour = 0;         // 0..23
    int positionings = 0;
    int refusals = 0;
};

struct TJournalLinkEvent {
    std::string station;
    std::string time;  // "2026-12-13 15:07:39.1230"
    bool lost = false;  // lost, or back
};

struct TJournalHours {
    std::vector<TJournalHour> hours;  // only hours with something in them
    std::vector<TJournalLinkEvent> links;  // oldest first
};

// From `since` up to but not including `until` ("2026-12-13"). Throws EDatabaseError.
TJournalHours ReadJournalHours(TIBQuery& query, const std::string& since, const std::string& until);
