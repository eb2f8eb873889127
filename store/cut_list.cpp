/*
 * Reads a cut-list file whole into items, or throws ECutList at the first fault. Lines decodes the
 * bytes into Windows-1251 lines. ReadCutList skips blank lines to reach the header, takes the
 * separator from it and maps headings to column positions. It then splits each later line into
 * cells, fills and checks one item per line, and refuses a piece code that is repeated within an
 * order. Every refusal goes through Refuse or ECutList with a UTF-8 message that names the line
 * and, where there is one, the column.
 */
#include "store/cut_list.h"

#include <array>
#include <map>

#include "text/convert_error.h"
#include "text/cp1251.h"
#include "text/numtext.h"
#include "text/trim.h"

namespace {

// The enumerator order indexes kHeadings, and kColumns is both the column count and the array
// size.
enum Column { kOrder, kPosition, kPiece, kProfile, kQuantity, kLength, kColumns };

struct Heading {
    const char* russian;  // UTF-8, as shown in messages
    const char* english;
};

// A header cell matches either heading in any letter case, after both sides are put in
// Windows-1251. The Russian heading is also the column name used in messages.
constexpr std::array<Heading, kColumns> kHeadings{{{"Заказ", "order"},
                                                   {"Позиция", "position"},
                                                   {"Деталь", "piece"},
                                                   {"Профиль", "profile"},
                                                   {"Количество", "quantity"},
                                                   {"Длина", "length"}}};

constexpr int kMaxQuantity = 1000000;

// Builds a message such as "Строка 5, столбец «Количество»: пусто"; `what` must already be UTF-8.
[[noreturn]] void Refuse(int line, Column column, const std::string& what) {
    throw ECutList(line, "Строка " + std::to_string(line) + ", столбец «" +
                             kHeadings[column].russian + "»: " + what);
}

// The file's lines as Windows-1251, without their line ends.
std::vector<std::string> Lines(std::string_view bytes) {
    // A byte-order mark forces UTF-8. Without one, the choice is made once for the whole file, so
    // a single invalid byte makes every line read as Windows-1251.
    bool utf8 = false;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
        utf8 = true;
    } else {
        utf8 = IsUtf8(bytes);
    }
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // A last line with no '\n' consumes the rest of the input. A final '\n' adds no empty
        // line, because the loop stops once the input is empty.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        // Dropping the CR lets CRLF files split the same way as LF files.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!utf8) {
            lines.emplace_back(line);
            continue;
        }
        try {
            lines.push_back(Utf8ToCp1251(line));
        } catch (const ETextEncoding&) {
            // lines holds only the lines before this one, so size()+1 is its number counted from
            // 1, blank lines included, as ReadCutList counts.
            throw ECutList(static_cast<int>(lines.size()) + 1,
                           "Строка " + std::to_string(lines.size() + 1) +
                               ": знака из неё нет в кодировке Windows-1251");
        }
    }
    return lines;
}

// Only the header decides the separator. A header holding both TAB and ';' uses TAB.
char SeparatorOf(std::string_view header) {
    if (header.find('\t') != std::string_view::npos) return '\t';
    if (header.find(';') != std::string_view::npos) return ';';
    return ',';
}

// The line's cells, trimmed; a cell in double quotes keeps what is inside them.
std::vector<std::string> Cells(std::string_view line, char separator, int number) {
    // Starts with one cell, so an empty line gives one empty cell and n separators give n+1 cells.
    std::vector<std::string> cells(1);
    bool quoted = false;
    bool wasQuoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes, "" adds one quote and skips the second. A lone quote closes the cell,
            // and anything after it up to the separator is appended as is: "a""b" x gives a"b x.
            if (c != '"')
                cells.back() += c;
            else if (i + 1 < line.size() && line[i + 1] == '"')
                cells.back() += line[++i];
            else
                quoted = false;
        } else if (c == '"' && Trim(cells.back()).empty() && !wasQuoted) {
            // A quote opens only at a still-blank, not-yet-quoted cell, and clear drops any
            // leading spaces. A quote after text stays an ordinary character.
            cells.back().clear();
            quoted = wasQuoted = true;
        } else if (c == separator) {
            cells.emplace_back();
            wasQuoted = false;
        } else {
            cells.back() += c;
        }
    }
    // Cells never span lines, so an open quote at the line end is refused.
    if (quoted)
        throw ECutList(number, "Строка " + std::to_string(number) + ": кавычка не закрыта");
    // Quoted cells are trimmed as well, so quotes do not keep edge spaces.
    for (std::string& cell : cells) cell = std::string(Trim(cell));
    return cells;
}

// Where each column stands in the header; -1 for a column the file does not have.
std::array<int, kColumns> ColumnsOf(const std::vector<std::string>& header, int number) {
    std::array<int, kColumns> at;
    at.fill(-1);
    for (int i = 0; i < static_cast<int>(header.size()); ++i) {
        // Unknown headings match nothing and are ignored. A second cell matching one column is
        // refused at the header line.
        const std::string name = UpperCp1251(header[static_cast<std::size_t>(i)]);
        for (int c = 0; c < kColumns; ++c) {
            if (name != UpperCp1251(Utf8ToCp1251(kHeadings[c].russian)) &&
                name != UpperCp1251(kHeadings[c].english))
                continue;
            if (at[c] >= 0) Refuse(number, static_cast<Column>(c), "столбец указан дважды");
            at[c] = i;
        }
    }
    return at;
}

std::int32_t Quantity(const std::string& text, int line) {
    std::int32_t value = 0;
    bool digits = !text.empty();
    // Only ASCII digits pass, so a sign, spaces or a fraction are refused. An overflow in
    // ParseInt32 becomes 0, which is then refused along with "0"; "007" gives 7.
    for (char c : text) digits = digits && c >= '0' && c <= '9';
    if (digits) {
        try {
            value = ParseInt32(text);
        } catch (const EConvertError&) {
            value = 0;
        }
    }
    if (value < 1 || value > kMaxQuantity)
        Refuse(line, kQuantity, "«" + Cp1251ToUtf8Shown(text) + "» — не целое положительное число");
    return value;
}

// An empty cell means no length rather than an error.
std::optional<long double> Length(const std::string& text, int line) {
    if (text.empty()) return std::nullopt;
    try {
        // Every point becomes kDecimalSeparator before ParseFloat, so "1180.5" and "1180,5" read
        // alike. Only 0 up to but not including 1e9 is accepted.
        const long double mm = ParseFloat(ReplaceChar(text, '.', kDecimalSeparator));
        if (mm >= 0 && mm < 1e9L) return mm;
    } catch (const EConvertError&) {
    }
    // Reached both when parsing fails and when the value is out of range.
    Refuse(line, kLength, "«" + Cp1251ToUtf8Shown(text) + "» — не длина в миллиметрах");
}

}  // namespace

ECutList::ECutList(int line, const std::string& what) : std::runtime_error(what), line_(line) {}

std::vector<TCutListItem> ReadCutList(std::string_view bytes, const std::string& orderName) {
    // All lines are decoded first, so a bad character anywhere throws before any item is read.
    const std::vector<std::string> lines = Lines(bytes);
    std::size_t first = 0;
    while (first < lines.size() && Trim(lines[first]).empty()) ++first;
    if (first == lines.size()) throw ECutList(1, "Строка 1: в файле нет строки заголовков");
    // Counted from 1, including the blank lines skipped before the header.
    const int headerLine = static_cast<int>(first) + 1;
    const char separator = SeparatorOf(lines[first]);
    const std::array<int, kColumns> at =
        ColumnsOf(Cells(lines[first], separator, headerLine), headerLine);
    auto require = [&](Column c, bool needed) {
        if (needed && at[c] < 0) Refuse(headerLine, c, "такого столбца в файле нет");
    };
    // The order column is needed only when no orderName is given. The position column is needed
    // only when there is no piece column, because the piece code is then built from it.
    require(kOrder, orderName.empty());
    require(kProfile, true);
    if (at[kPiece] < 0) require(kPosition, true);

    std::vector<TCutListItem> items;
    // Keyed by order and piece, so one code may appear in two orders. The value is the first line,
    // for the message.
    std::map<std::pair<std::string, std::string>, int> pieces;  // (order, piece) → line
    for (std::size_t i = first + 1; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const std::vector<std::string> cells = Cells(lines[i], separator, number);
        bool blank = true;
        // A line holding only separators and spaces is skipped, but its number still counts.
        for (const std::string& cell : cells) blank = blank && cell.empty();
        if (blank) continue;
        // A line with fewer cells than the header reads the missing ones as empty; extra cells are
        // ignored.
        auto cell = [&](Column c) -> std::string {
            const int k = at[c];
            return k >= 0 && k < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(k)]
                                                                 : std::string();
        };
        TCutListItem item;
        item.line = number;
        // A given orderName overrides the order column even when the file has one.
        item.order = orderName.empty() ? cell(kOrder) : orderName;
        if (item.order.empty()) Refuse(number, kOrder, "пусто");
        item.position = cell(kPosition);
        // Without a piece column, order A-1024 and position 1 give piece "A-1024-1".
        item.piece = at[kPiece] >= 0 ? cell(kPiece) : item.order + "-" + item.position;
        // The emptiness check is on the source cell, so an empty position is refused rather than
        // giving "A-1024-".
        if (cell(at[kPiece] >= 0 ? kPiece : kPosition).empty())
            Refuse(number, at[kPiece] >= 0 ? kPiece : kPosition, "пусто");
        item.profile = cell(kProfile);
        if (item.profile.empty()) Refuse(number, kProfile, "пусто");
        // Quantity defaults to 1 only without the column; an empty cell in an existing column is
        // refused.
        item.quantity = at[kQuantity] >= 0 ? Quantity(cell(kQuantity), number) : 1;
        item.lengthMm = Length(cell(kLength), number);
        const auto [it, fresh] = pieces.try_emplace({item.order, item.piece}, number);
        if (!fresh)
            Refuse(number, kPiece,
                   "код «" + Cp1251ToUtf8Shown(item.piece) + "» уже есть в строке " +
                       std::to_string(it->second));
        items.push_back(std::move(item));
    }
    return items;
}
