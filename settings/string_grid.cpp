/*
 * Keeps each cell's exact Windows-1251 bytes under a user data role and shows the decoded text, or
 * six stars for a masked cell. Grid rows count the table's header as row 0, so every accessor
 * shifts by one: data row r is table row r − 1. Selection is whole-row and single. A double-click
 * anywhere, header included, emits `DblClick`.
 */
#include "settings/string_grid.h"

#include <QHeaderView>
#include <QMouseEvent>

#include "station/ui_text.h"

namespace {

// Role under which each item keeps its raw Windows-1251 bytes, apart from the display text.
constexpr int kBytesRole = Qt::UserRole;
const QString kMask = QStringLiteral("******");

}  // namespace

TStringGrid::TStringGrid(std::initializer_list<int> widths, int fixedCols, QWidget* parent)
    : QTableWidget(0, static_cast<int>(widths.size()), parent), fixedCols_(fixedCols) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    verticalHeader()->hide();
    // Row height is the font's line height plus 8 pixels of padding.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    setWordWrap(false);
    horizontalHeader()->setHighlightSections(false);
    int col = 0;
    for (int width : widths) {
        setHorizontalHeaderItem(col, new QTableWidgetItem);
        setColumnWidth(col++, width);
    }
    SetColumnsResizable(false);
    // Double-clicking the header row emits `DblClick` as well, matching the double-click on a data
    // cell below.
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this] { emit DblClick(); });
}

int TStringGrid::RowCount() const {
    // The header counts as a row, so a table with 3 data rows reports 4.
    return rowCount() + 1;
}

void TStringGrid::SetRowCount(int rows) {
    // `rows` includes the header: `SetRowCount(8)` gives 7 table rows, while 1 or 0 gives none.
    setRowCount(std::max(rows - 1, 0));
    // While the grid has data rows one of them is selected; a shrinking grid keeps the
    // selection on its last row.
    if (rowCount() > 0 && currentRow() < 0) SelectRow(1);
}

QTableWidgetItem* TStringGrid::ItemAt(int col, int row) const {
    // Data rows run from 1 to `rowCount()`, so `row == rowCount()` is still valid.
    if (col < 0 || col >= columnCount() || row < 0 || row > rowCount()) return nullptr;
    return row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
}

QTableWidgetItem* TStringGrid::MakeItemAt(int col, int row) {
    if (QTableWidgetItem* existing = ItemAt(col, row)) return existing;
    // Row 0 is never created here; its items already exist from the constructor.
    if (col < 0 || col >= columnCount() || row <= 0 || row > rowCount()) return nullptr;
    auto* made = new QTableWidgetItem;
    // Fixed columns take the palette's button colour so they look like the header.
    if (col < fixedCols_) made->setBackground(palette().button());
    setItem(row - 1, col, made);
    return made;
}

std::string TStringGrid::Cell(int col, int row) const {
    QTableWidgetItem* cell = ItemAt(col, row);
    if (!cell) return {};
    return cell->data(kBytesRole).toByteArray().toStdString();
}

void TStringGrid::SetCell(int col, int row, const std::string& text, bool masked) {
    QTableWidgetItem* cell = MakeItemAt(col, row);
    if (!cell) return;
    cell->setData(kBytesRole, QByteArray::fromStdString(text));
    if (masked)
        cell->setText(text.empty() ? QString() : kMask);
    else
        cell->setText(FromCp1251(text));
}

int TStringGrid::SelectedRow() const {
    // Returns 0 both for an empty grid and when nothing is current.
    if (rowCount() == 0 || currentRow() < 0) return 0;
    return currentRow() + 1;
}

void TStringGrid::SelectRow(int row) {
    if (row < 1 || row > rowCount()) return;
    setCurrentCell(row - 1, 0);
}

void TStringGrid::SetColumnsResizable(bool resizable) {
    horizontalHeader()->setSectionResizeMode(resizable ? QHeaderView::Interactive
                                                       : QHeaderView::Fixed);
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) emit DblClick();
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    // The right press is accepted without reaching `QTableWidget`, so the current row does not
    // move before the context menu opens.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}
