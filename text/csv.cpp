/*
 * Writes one CSV cell: a text cell that could start a formula gets an apostrophe, and quoting is
 * then applied to the result.
 */
#include "text/csv.h"

std::string CsvCell(std::string_view value, TCsvCell kind) {
    std::string cell;
    if (kind == TCsvCell::kText && !value.empty() &&
        std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos)
        cell = "'";
    cell += value;
    // Runs after the apostrophe is added, so "\r=1+1" becomes "'\r=1+1" in quotes.
    if (cell.find_first_of(";\"\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}
