#include "settings/journal_page.h"

#include <QFile>

#include "settings/settings_host.h"
#include "settings/text_grid.h"
#include "station/dialogs.h"
#include "station/error_reporter.h"
#include "station/ui_text.h"
#include "store/ib_database.h"
#include "text/cp1251.h"
#include "text/numtext.h"

std::string JournalTimeText(const std::string& stored) {
    // "2026-12-13 15:07:39.1230"
    if (stored.size() < 19) return stored;
    return stored.substr(8, 2) + "." + stored.substr(5, 2) + "." + stored.substr(0, 4) + " " +
           stored.substr(11, 8);
}

namespace {

// The rows as CSV in the file; what went wrong, when it did.
std::optional<QString> WriteCsv(const QString& path, const TJournalRows& rows) {
    const std::string csv = JournalCsv(rows ? *rows : std::vector<TJournalRow>{});
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        file.write(csv.data(), static_cast<qint64>(csv.size())) ==
            static_cast<qint64>(csv.size()) &&
        file.flush())
        return std::nullopt;
    return "Не удалось записать " + path + ": " + file.errorString();
}

}  // namespace

TJournalPage::TJournalPage(TSettingsHost& host, TJournalView& view, TDialogs& dialogs,
                           TErrorReporter& errors)
    : host_(host), view_(view), dialogs_(dialogs), errors_(errors) {}

TJournalPage::~TJournalPage() = default;

void TJournalPage::Open() {
    const std::string today = Today();
    view_.SetRange(today, today);
    Show();
}

void TJournalPage::Show() {
    errors_.Guard([this] {
        const auto [first, last] = view_.Range();
        if (!reader_)
            reader_ = std::make_unique<TJournalReader>(
                host_.Database().DatabaseName(), [this](TJournalSelection selection) {
                    auto taken = std::make_shared<TJournalSelection>(std::move(selection));
                    QMetaObject::invokeMethod(
                        &inbox_, [this, taken] { Take(std::move(*taken)); }, Qt::QueuedConnection);
                });
        asked_ = {reader_->Read(first, DayAfter(last)), first, last};
        view_.ShowReading(true);
    });
}

void TJournalPage::Take(TJournalSelection selection) {
    if (selection.Number != asked_.number) return;  // the operator has asked again since
    const Days days = std::exchange(asked_, {});
    view_.ShowReading(false);
    if (selection.Error) {
        errors_.Show(MessageText(*selection.Error));
        return;
    }
    shown_ = days;
    view_.ShowChart(BuildJournalChart(days.first, days.last, selection.Hours));
    Fill(std::move(selection));
}

void TJournalPage::Fill(TJournalSelection selection) {
    rows_ = std::make_shared<const std::vector<TJournalRow>>(std::move(selection.Rows));
    view_.ShowRows(rows_);
    TTextGrid& counts = view_.CountGrid();
    counts.SetRowCount(static_cast<int>(selection.PerProfile.size()) + 1);
    int r = 1;
    for (const auto& [profile, count] : selection.PerProfile) {
        counts.SetCell(0, r, profile.empty() ? Utf8ToCp1251("(кнопка OK)") : profile, false);
        counts.SetCell(1, r, FormatInteger(count), false);
        ++r;
    }
}

void TJournalPage::ExportCsv() {
    errors_.Guard([this] {
        // Named after the days of the rows shown; before any, after the days chosen.
        const auto [first, last] =
            shown_.first.empty() ? view_.Range() : std::pair(shown_.first, shown_.last);
        const QString name = QString::fromStdString(
            "journal-" + first + (last == first ? std::string() : "-" + last) + ".csv");
        const std::optional<QString> path = dialogs_.SaveFileName(
            QStringLiteral("Экспорт CSV"), name, QStringLiteral("CSV (*.csv)"));
        if (!path) return;
        QString picture = *path;
        if (picture.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) picture.chop(4);
        picture += QStringLiteral(".png");
        if (!view_.SaveChart(picture))
            throw std::runtime_error(("Не удалось записать " + picture).toStdString());
        if (exporter_.joinable()) exporter_.join();  // the file asked for before goes first
        exporting_ = true;
        exporter_ = std::jthread([this, rows = rows_, path = *path] {
            const std::optional<QString> error = WriteCsv(path, rows);
            QMetaObject::invokeMethod(
                &inbox_, [this, error] { Exported(error); }, Qt::QueuedConnection);
        });
    });
}

void TJournalPage::Exported(const std::optional<QString>& error) {
    exporting_ = false;
    if (error) errors_.Show(*error);
}
