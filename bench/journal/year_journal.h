#pragma once
// A settings database holding a year of a busy line's journal: `rows` rows spread evenly over
// 2025 (1,000,000 rows is a row every 31.5 s, 2,740 a day), of three stations, twelve profiles,
// one refusal in ten. Making it takes about a minute, so it is kept in
// ${TALVO_CACHE:-~/.cache/talvo}/journal-bench/ and made only when missing; the benchmark works
// on a copy, never on the kept file.

#include <string>

struct TDays {
    const char* Name;
    const char* First;  // both days included
    const char* Last;
};

// A day, a week and a month in the middle of the year.
inline constexpr TDays kDay{"day", "2025-06-15", "2025-06-15"};
inline constexpr TDays kWeek{"week", "2025-06-09", "2025-06-15"};
inline constexpr TDays kMonth{"month", "2025-06-01", "2025-06-30"};
inline constexpr TDays kYear{"year", "2025-01-01", "2025-12-31"};

// The kept database, made first when missing (with the time it took on standard output).
std::string YearJournal(int rows);
