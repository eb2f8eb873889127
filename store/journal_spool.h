#pragma once
// The journal's rows that could not reach the database before the station ended, kept in a file
// of their own until the next start that reaches the same database writes them, in order and
// before anything new. One file per database location, in the data folder
// (platform/data_folder.h): "journal-<hash of the location>.spool".
//
// The file is text, one row per line after a heading line that names the location; fields are
// separated by TAB, and a backslash, TAB, CR or LF inside a field is written as \\, \t, \r, \n:
//
//   talvo journal spool 1	dbserver:talvo
//   1765638459123	STATION-1	positioned	<profile>	12.2	9760	12.2	прервано	
//   1765638460001	STATION-1	scan	<profile>				<detail>	42
//
// (the first field is the event's time in milliseconds since 1970, texts are Windows-1251, the
// last the order item one more piece of which the row counts as done).
// A file that is replaced is written beside the old one and renamed over it, so a crash leaves
// either the old rows or the new ones.

#include <filesystem>
#include <string>
#include <vector>

#include "store/journal.h"

// The spool file of `location` in `folder`.
std::filesystem::path JournalSpoolPath(const std::filesystem::path& folder,
                                       const std::string& location);

// The rows kept for `location`; none when there is no file. A line that cannot be read, or a
// file kept for another location, yields nothing of it. Throws std::runtime_error when the file
// is there but cannot be read.
std::vector<TJournalRow> ReadJournalSpool(const std::filesystem::path& file,
                                          const std::string& location);

// Keeps `rows` for `location` (an empty list removes the file). Throws std::runtime_error
// naming the file and why when it cannot be written.
void WriteJournalSpool(const std::filesystem::path& file, const std::string& location,
                       const std::vector<TJournalRow>& rows);
