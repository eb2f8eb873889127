/*
 * Turns journal rows into escaped, TAB-separated lines and back, and keeps them in one file per
 * location whose heading must name that location before any row is read. Line and RowOf match
 * field for field: absent numbers become empty fields, times become milliseconds, and Fields
 * undoes Escaped. A replaced file is written to a temporary beside it and renamed over it, an
 * empty list removes the file, and lines that do not parse are skipped rather than failing the
 * read.
 */
#include "store/journal_spool.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "text/convert_error.h"
#include "text/numtext.h"

namespace {

constexpr std::string_view kHeading = "talvo journal spool 1\t";
// Line always writes this many fields and RowOf refuses a line with any other count, so a new
// field must go into both.
constexpr std::size_t kFields = 9;

// Doubling the backslash keeps a text backslash followed by t apart from a TAB, which is written
// as backslash-t; Fields undoes both.
std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    return out;
}

// The line's fields with their escapes undone.
std::vector<std::string> Fields(std::string_view line) {
    // Starts with one empty field, so each TAB adds one more: a line of eight TABs gives the nine
    // fields RowOf needs.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char e = line[++i];
            fields.back() += e == 't' ? '\t' : e == 'r' ? '\r' : e == 'n' ? '\n' : e;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// An absent value becomes an empty field, which OptionalFloat reads back as absent; the dot is the
// decimal separator both ways.
std::string Number(const std::optional<long double>& value) {
    return value ? FormatGeneral(*value, '.') : std::string();
}

std::optional<long double> OptionalFloat(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return ParseFloat(text, '.');
}

std::string Line(const TJournalRow& row) {
    using namespace std::chrono;
    const std::int64_t ms = duration_cast<milliseconds>(row.At.time_since_epoch()).count();
    const std::string fields[kFields] = {
        FormatInteger(ms),
        row.Station,
        std::string(JournalKindName(row.Kind)),
        row.Profile,
        Number(row.TargetMm),
        row.Units ? FormatInteger(*row.Units) : std::string(),
        Number(row.ReachedMm),
        row.Detail,
        row.CountItem ? FormatInteger(*row.CountItem) : std::string()};
    std::string line;
    for (std::size_t i = 0; i < kFields; ++i) line += (i ? "\t" : "") + Escaped(fields[i]);
    return line + "\n";
}

std::optional<TJournalRow> RowOf(std::string_view line) {
    const std::vector<std::string> f = Fields(line);
    // The kind is looked up only when the field count is right, so a short line never indexes past
    // the vector.
    const std::optional<TJournalKind> kind = f.size() == kFields ? JournalKindOf(f[2]) : std::nullopt;
    if (!kind) return std::nullopt;
    try {
        TJournalRow row;
        row.At = std::chrono::system_clock::time_point(std::chrono::milliseconds(std::stoll(f[0])));
        row.Station = f[1];
        row.Kind = *kind;
        row.Profile = f[3];
        row.TargetMm = OptionalFloat(f[4]);
        if (!f[5].empty()) row.Units = ParseInt32(f[5]);
        row.ReachedMm = OptionalFloat(f[6]);
        row.Detail = f[7];
        if (!f[8].empty()) row.CountItem = std::stoll(f[8]);
        return row;
    } catch (const EConvertError&) {
    } catch (const std::logic_error&) {  // stoll: no number, or out of range
    }
    // Any conversion failure ends here, so a bad line costs only itself.
    return std::nullopt;
}

std::runtime_error Failure(const std::filesystem::path& file, const std::string& what) {
    return std::runtime_error(file.string() + ": " + what);
}

}  // namespace

std::filesystem::path JournalSpoolPath(const std::filesystem::path& folder,
                                       const std::string& location) {
    // FNV-1a: a short, stable name for any location, whatever characters it holds.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : location) hash = (hash ^ c) * 1099511628211ull;
    char name[48];
    std::snprintf(name, sizeof name, "journal-%016llx.spool", static_cast<unsigned long long>(hash));
    return folder / name;
}

std::vector<TJournalRow> ReadJournalSpool(const std::filesystem::path& file,
                                          const std::string& location) {
    std::error_code error;
    // A missing file, or one whose presence cannot be checked, means nothing was kept.
    if (!std::filesystem::exists(file, error)) return {};
    std::ifstream in(file, std::ios::binary);
    std::string line;
    // An empty file has no heading line and counts as unreadable.
    if (!in || !std::getline(in, line)) throw Failure(file, "cannot be read");
    std::vector<TJournalRow> rows;
    // The location is compared escaped, as the heading was written; a file of another location
    // gives no rows and is no error.
    if (line != std::string(kHeading) + Escaped(location)) return rows;
    while (std::getline(in, line))
        if (std::optional<TJournalRow> row = RowOf(line)) rows.push_back(std::move(*row));
    if (in.bad()) throw Failure(file, "cannot be read");
    return rows;
}

void WriteJournalSpool(const std::filesystem::path& file, const std::string& location,
                       const std::vector<TJournalRow>& rows) {
    std::error_code error;
    if (rows.empty()) {
        // Removing a file that is not there reports no error, so an empty list with no file does
        // nothing.
        std::filesystem::remove(file, error);
        if (error) throw Failure(file, error.message());
        return;
    }
    std::filesystem::path temporary = file;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << kHeading << Escaped(location) << "\n";
        for (const TJournalRow& row : rows) out << Line(row);
        out.flush();
        if (!out) {
            std::filesystem::remove(temporary, error);
            throw Failure(temporary, "cannot be written");
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        // The message is taken first because remove reuses the error code.
        const std::string why = error.message();
        std::filesystem::remove(temporary, error);
        throw Failure(file, why);
    }
}
