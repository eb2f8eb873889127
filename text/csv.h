#pragma once
// Cells of the CSV files the station writes for a spreadsheet (";" between cells, as a Russian
// locale opens them).
//
// A spreadsheet runs a cell that starts with "=", "+", "-" or "@" as a formula, and TAB or CR
// before one of those does not stop it: a profile named =HYPERLINK("http://…") would become a
// link, and worse. So a text cell that starts with any of these six characters gets a leading
// "'" (the advice OWASP gives against CSV injection), which the spreadsheet shows as text.
// Number cells are left alone, so a negative position stays the number -2,5. A cell holding
// ";", a double quote, CR or LF is put in double quotes, its quotes doubled.
//
//   CsvCell("=1+1", kText)  →  '=1+1
//   CsvCell("-2,5", kNumber) →  -2,5
//   CsvCell("a;b", kText)   →  "a;b"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

enum class TCsvCell { kText, kNumber };

std::string CsvCell(std::string_view value, TCsvCell kind);

// What a CSV file starts with, so that a spreadsheet reads it as UTF-8: the byte-order mark.
inline constexpr std::string_view kCsvUtf8Mark = "\xEF\xBB\xBF";

// One line of cells (strings or string views), ";" between them and CR LF at its end;
// `kinds[i]` says how cell i is written.
template <class Cells>
std::string CsvLine(const Cells& cells, std::span<const TCsvCell> kinds) {
    std::string line;
    for (std::size_t i = 0; i < std::size(cells); ++i) {
        if (i) line += ';';
        line += CsvCell(cells[i], kinds[i]);
    }
    return line += "\r\n";
}
