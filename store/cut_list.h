#pragma once
// Cut lists from the frame-design software: what an order holds, one line per item, read before
// anything is stored so that a file is taken whole or not at all.
//
// The file is text with a header line; columns are found by their heading, Russian or English,
// in any case, in any order, unknown ones ignored:
//
//   Заказ / order        the order's name (not needed when the importer names the order)
//   Позиция / position   the item's position in the order
//   Деталь / piece       the code on the piece's label; without the column, order and position
//                        form it: "<order>-<position>"
//   Профиль / profile    a profile's name or one of its codes (resolved by the importer)
//   Количество / quantity  pieces of the item, a positive integer (1 without the column)
//   Длина / length       kept and shown, never used for positioning
//
//   Заказ;Позиция;Профиль;Количество;Длина
//   A-1024;1;Импост Veka 70 мм;4;1180,5
//
// Separators: TAB when the header holds one, else ";" when it holds one, else ",". A cell may be
// put in double quotes (its quotes doubled). The bytes are UTF-8 (with or without a byte-order
// mark) when they are valid UTF-8, and Windows-1251 otherwise. Lengths take a decimal comma or
// point. Texts come out as Windows-1251, trimmed.
//
// A file that cannot be taken whole throws ECutList naming the line (counted from 1, the header
// included) and the column: a missing column, an empty profile or piece, a quantity that is not
// a positive integer, a length that is no number, a piece code met twice in one order, a
// character Windows-1251 cannot hold, an unclosed quote.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class ECutList : public std::runtime_error {
  public:
    // `what` is UTF-8: "Строка 5, столбец «Количество»: «0» — не целое положительное число".
    ECutList(int line, const std::string& what);
    int Line() const { return line_; }

  private:
    int line_;
};

struct TCutListItem {
    int line = 0;          // where it stands in the file
    std::string order;     // Windows-1251, as every text here
    std::string position;
    std::string piece;
    std::string profile;   // as written: a name or a code
    std::int32_t quantity = 1;
    std::optional<long double> lengthMm;
};

// The items of the file in file order. `orderName`, when not empty, is the order of every item
// (the file then needs no order column). Throws ECutList.
std::vector<TCutListItem> ReadCutList(std::string_view bytes, const std::string& orderName = {});
