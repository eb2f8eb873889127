#pragma once
// A grid of text cells with a fixed header row, whole-row selection and read-only cells, over
// QTableWidget. Row 0 of TTextGrid is the table's column header; data row r is table row r − 1.
// Each cell keeps the exact Windows-1251 bytes it was given next to the text it shows.

#include <QTableWidget>
#include <initializer_list>

#include "settings/text_grid.h"

class TStringGrid : public QTableWidget, public TTextGrid {
    Q_OBJECT
  public:
    // `widths` gives the columns and their widths in pixels; the first `fixedCols` columns look
    // like the header.
    TStringGrid(std::initializer_list<int> widths, int fixedCols, QWidget* parent = nullptr);

    int RowCount() const override;
    void SetRowCount(int rows) override;
    std::string Cell(int col, int row) const override;
    void SetCell(int col, int row, const std::string& text, bool masked) override;
    int SelectedRow() const override;

    // Selects data row `row` (from 1), as a click on it would.
    void SelectRow(int row);
    void SetColumnsResizable(bool resizable);

  signals:
    // A double-click anywhere on the grid, the header row included.
    void DblClick();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // A right click opens the context menu without moving the selection.
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QTableWidgetItem* ItemAt(int col, int row) const;
    QTableWidgetItem* MakeItemAt(int col, int row);

    int fixedCols_;
};
