#pragma once
// The journal page's grid of rows: a read-only table view over the rows read, which formats
// only the cells it paints. Handing it a month of rows (about 85,000) costs the window's thread
// no more than handing it a day: the rows are shared, not copied, and nothing is made per cell.
// Columns and texts are those of JournalFields(), the time as the page shows it
// (JournalTimeText: "13.12.2026 15:07:39").

#include <QAbstractTableModel>
#include <QTableView>
#include <array>
#include <initializer_list>
#include <string>

#include "settings/journal_page.h"
#include "store/journal.h"

class TJournalModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the rows shown (a model reset); null for none.
    void SetRows(TJournalRows rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    // The texts of one row, kept for the next cells of the same row: a view paints row by row.
    const std::array<std::string, kJournalColumns>& Texts(int row) const;

    TJournalRows rows_;
    mutable int textsRow_ = -1;
    mutable std::array<std::string, kJournalColumns> texts_;
};

class TJournalTable : public QTableView {
    Q_OBJECT
  public:
    // `widths`: the columns' widths in pixels.
    TJournalTable(std::initializer_list<int> widths, QWidget* parent = nullptr);

    void SetRows(TJournalRows rows);
    // Rows including the header row, as TTextGrid counts them.
    int RowCount() const;
    // The text shown in data row `row` (from 0), column `col`.
    QString Text(int row, int col) const;

  private:
    TJournalModel model_;
};
