#pragma once
// What the settings logic needs of a grid of text cells. Rows are counted as the window shows
// them: row 0 is the fixed header row, data rows start at 1. Texts are Windows-1251 bytes, kept
// exactly as given, so a key read back from the grid matches its database row byte for byte.

#include <string>

class TTextGrid {
  public:
    virtual ~TTextGrid() = default;

    // Rows including the header row.
    virtual int RowCount() const = 0;
    virtual void SetRowCount(int rows) = 0;

    virtual std::string Cell(int col, int row) const = 0;
    // `masked` shows the cell hidden (a password) while Cell() still gives the text.
    virtual void SetCell(int col, int row, const std::string& text, bool masked) = 0;

    // The selected data row; 0 when the grid has no data row.
    virtual int SelectedRow() const = 0;
};
