/*
 * Serves the journal rows to a Qt table view without copying them. The model holds the shared rows
 * and formats one row's texts only when asked, keeping them while the view paints that row's other
 * cells. The table fixes row heights and column widths, so the view never measures a row.
 */
#include "settings/journal_table.h"

#include <QHeaderView>

void TJournalModel::SetRows(TJournalRows rows) {
    beginResetModel();
    rows_ = std::move(rows);
    // The new rows may have a row at the same index, so the texts kept from the old row are
    // dropped here.
    textsRow_ = -1;
    endResetModel();
}

int TJournalModel::rowCount(const QModelIndex& parent) const {
    // A null row set counts as no rows, so data() turns away every index before Texts() would read
    // through it.
    return parent.isValid() || !rows_ ? 0 : static_cast<int>(rows_->size());
}

int TJournalModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kJournalColumns);
}

const std::array<std::string, kJournalColumns>& TJournalModel::Texts(int row) const {
    // Only a different row is formatted again: painting every cell of row 5 formats it once, then
    // row 6 once.
    if (row != textsRow_) {
        const TJournalRow& stored = (*rows_)[static_cast<std::size_t>(row)];
        texts_ = JournalFields(stored);
        // Column 0 is overwritten with the time as the page shows it, in place of what
        // JournalFields gives.
        texts_[0] = JournalTimeText(stored.Time);
        textsRow_ = row;
    }
    return texts_;
}

QVariant TJournalModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount() ||
        index.column() >= columnCount())
        return {};
    return QString::fromStdString(Texts(index.row())[static_cast<std::size_t>(index.column())]);
}

QVariant TJournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= columnCount())
        return {};
    return QString::fromUtf8(JournalHeadings()[static_cast<std::size_t>(section)]);
}

TJournalTable::TJournalTable(std::initializer_list<int> widths, QWidget* parent)
    : QTableView(parent) {
    setModel(&model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Every row as high as the font: the view then places a row without measuring any.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    int col = 0;
    for (int width : widths) setColumnWidth(col++, width);
}

void TJournalTable::SetRows(TJournalRows rows) {
    model_.SetRows(std::move(rows));
}

int TJournalTable::RowCount() const {
    return model_.rowCount() + 1;
}

QString TJournalTable::Text(int row, int col) const {
    // An index outside the rows gives an invalid model index, so the text comes back empty.
    return model_.data(model_.index(row, col), Qt::DisplayRole).toString();
}
