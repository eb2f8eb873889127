#include "settings/journal_page.h"

#include <QFile>

#include "settings/text_grid.h"
#include "station/dialogs.h"
#include "station/error_reporter.h"
#include "station/station.h"
#include "text/cp1251.h"
#include "text/numtext.h"

std::string JournalTimeText(const std::string& stored) {
    // "2026-12-13 15:07:39.1230"
    if (stored.size() < 19) return stored;
    return stored.substr(8, 2) + "." + stored.substr(5, 2) + "." + stored.substr(0, 4) + " " +
           stored.substr(11, 8);
}

TJournalPage::TJournalPage(TStation& station, TJournalView& view, TDialogs& dialogs,
                           TErrorReporter& errors)
    : station_(station), view_(view), dialogs_(dialogs), errors_(errors) {}

void TJournalPage::Open() {
    const std::string today = Today();
    view_.SetRange(today, today);
    Show();
}

void TJournalPage::Show() {
    errors_.Guard([this] {
        const auto [first, last] = view_.Range();
        TIBQuery query(station_.IBDatabase1, station_.IBTransaction1);
        rows_ = ReadJournal(query, first, DayAfter(last));
        Fill();
    });
}

void TJournalPage::Fill() {
    TTextGrid& grid = view_.JournalGrid();
    grid.SetRowCount(static_cast<int>(rows_.size()) + 1);
    int r = 1;
    for (const TJournalRow& row : rows_) {
        std::array<std::string, kJournalColumns> cells = JournalFields(row);
        cells[0] = JournalTimeText(row.Time);
        for (std::size_t c = 0; c < cells.size(); ++c)
            grid.SetCell(static_cast<int>(c), r, Utf8ToCp1251(cells[c]), false);
        ++r;
    }
    TTextGrid& counts = view_.CountGrid();
    const auto perProfile = PositioningsPerProfile(rows_);
    counts.SetRowCount(static_cast<int>(perProfile.size()) + 1);
    r = 1;
    for (const auto& [profile, count] : perProfile) {
        counts.SetCell(0, r, profile.empty() ? Utf8ToCp1251("(кнопка OK)") : profile, false);
        counts.SetCell(1, r, FormatInteger(count), false);
        ++r;
    }
}

void TJournalPage::ExportCsv() {
    errors_.Guard([this] {
        const auto [first, last] = view_.Range();
        const QString name = QString::fromStdString(
            "journal-" + first + (last == first ? std::string() : "-" + last) + ".csv");
        const std::optional<QString> path = dialogs_.SaveFileName(
            QStringLiteral("Экспорт CSV"), name, QStringLiteral("CSV (*.csv)"));
        if (!path) return;
        const std::string csv = JournalCsv(rows_);
        QFile file(*path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(csv.data(), static_cast<qint64>(csv.size())) !=
                static_cast<qint64>(csv.size()) ||
            !file.flush())
            throw std::runtime_error(
                ("Не удалось записать " + *path + ": " + file.errorString()).toStdString());
    });
}
