/*
 * Runs the journal settings page: it reads a date range, shows its chart, rows and per-profile
 * counts, and exports them as CSV with a chart picture. Show asks a TJournalReader, made on first
 * use, for the range and records the request in asked_. The reader's callback posts the selection
 * to inbox_ with a queued call, where Take drops answers to older requests and hands the rest to
 * the chart and Fill. ExportCsv writes the CSV on exporter_, either from the rows kept in memory
 * or, when the read was cut short, by reading every row again from the database. Exported receives
 * the outcome through inbox_ and clears exporting_, which allows one export at a time.
 */
#include "settings/journal_page.h"

#include <QFile>
#include <stop_token>
#include <string_view>

#include "settings/settings_host.h"
#include "settings/text_grid.h"
#include "station/dialogs.h"
#include "station/error_reporter.h"
#include "station/ui_text.h"
#include "store/ib_database.h"
#include "store/ib_query.h"
#include "store/ib_transaction.h"
#include "text/cp1251.h"
#include "text/numtext.h"

namespace {

// 1000000 as "1 000 000".
QString Grouped(std::size_t count) {
    // Separators go in from the right every three digits: for 1000000 at offset 4, then at offset
    // 1.
    QString digits = QString::number(count);
    // U+00A0 is a no-break space, so a grouped number never wraps inside the note.
    for (int at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QChar(0x00A0));
    return digits;
}

}  // namespace

std::string JournalTimeText(const std::string& stored) {
    // "2026-12-13 15:07:39.1230"
    if (stored.size() < 19) return stored;
    return stored.substr(8, 2) + "." + stored.substr(5, 2) + "." + stored.substr(0, 4) + " " +
           stored.substr(11, 8);
}

namespace {

// A CSV file written a piece at a time, so that a year of rows never sits in memory at once.
class TCsvFile {
  public:
    explicit TCsvFile(const QString& path) : file_(path) {
        // A file that cannot be opened marks the writer failed at once. Add then writes nothing,
        // and Finish reports the open error.
        failed_ = !file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    bool Failed() const { return failed_; }
    void Add(std::string_view text) {
        const auto size = static_cast<qint64>(text.size());
        // A short write also marks failure, and later pieces are dropped rather than written after
        // a gap.
        if (!failed_ && file_.write(text.data(), size) != size) failed_ = true;
    }
    // What went wrong, when it did.
    std::optional<QString> Finish() {
        // Success only when nothing failed and the buffered data reached the file.
        if (!failed_ && file_.flush()) return std::nullopt;
        return "Не удалось записать " + file_.fileName() + ": " + file_.errorString();
    }

  private:
    QFile file_;
    bool failed_ = false;
};

// The rows shown, as CSV in the file.
std::optional<QString> WriteCsv(const QString& path, const TJournalRows& rows) {
    TCsvFile file(path);
    // The header line is written even with no rows, so an empty selection gives a file holding
    // only the header.
    file.Add(JournalCsvStart());
    if (rows)
        for (const TJournalRow& row : *rows) file.Add(JournalCsvLine(row));
    return file.Finish();
}

// Every row of the range, read from the database one at a time and written as it comes. A read
// that fails or is stopped leaves no file behind: a part of the rows would pass for all of them.
std::optional<QString> WriteCsvFromDatabase(const QString& path, const std::string& location,
                                            const std::string& since, const std::string& until,
                                            const std::stop_token& stop) {
    struct Stopped {};
    std::optional<QString> failure;
    {
        TCsvFile file(path);
        if (file.Failed()) return file.Finish();  // a file that was there stays as it was
        try {
            TIBDatabase database;
            TIBTransaction transaction(database);
            TIBQuery query(database, transaction);
            database.SetDatabaseName(location);
            database.Connect();
            // The callback throws Stopped to leave WriteJournalCsv midway, either when a stop is
            // requested or once a write has failed.
            WriteJournalCsv(query, since, until, [&](std::string_view text) {
                if (stop.stop_requested() || file.Failed()) throw Stopped{};
                file.Add(text);
            });
            if (transaction.Active()) transaction.Commit();
            failure = file.Finish();
        } catch (const Stopped&) {
            // A failed write reports its own error. Otherwise the stop itself is reported as an
            // interrupted export.
            failure = file.Finish();
            if (!failure) failure = QStringLiteral("Экспорт CSV прерван");
        } catch (const std::exception& e) {
            // The database objects are already destroyed when this handler runs. The file is then
            // closed and deleted, as after a stop.
            failure = "Журнал не прочитан, файл " + path + " не записан: " + MessageText(e.what());
        }
    }
    if (failure) QFile::remove(path);
    return failure;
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
        // The reader is made on the first Show and kept, bound to the database name read then. The
        // queued call delivers the selection in inbox_'s thread, whichever thread the reader calls
        // from, and the shared pointer lets the copied lambda carry it.
        if (!reader_)
            reader_ = std::make_unique<TJournalReader>(
                host_.Database().DatabaseName(), [this](TJournalSelection selection) {
                    auto taken = std::make_shared<TJournalSelection>(std::move(selection));
                    QMetaObject::invokeMethod(
                        &inbox_, [this, taken] { Take(std::move(*taken)); }, Qt::QueuedConnection);
                });
        // The end passed is the day after the last day, so the last day is read in full. The
        // request number is kept so the answer can be matched.
        asked_ = {reader_->Read(first, DayAfter(last), rowsKept_), first, last};
        view_.ShowReading(true);
    });
}

void TJournalPage::Take(TJournalSelection selection) {
    if (selection.Number != asked_.number) return;  // the operator has asked again since
    // asked_ is cleared once its answer is taken, and the days asked for move into days.
    const Days days = std::exchange(asked_, {});
    view_.ShowReading(false);
    // On an error, the rows and chart from the previous read stay shown, as does shown_, so an
    // export still names those days.
    if (selection.Error) {
        errors_.Show(MessageText(*selection.Error));
        return;
    }
    shown_ = days;
    view_.ShowChart(BuildJournalChart(days.first, days.last, selection.Hours));
    Fill(std::move(selection));
}

void TJournalPage::Fill(TJournalSelection selection) {
    // cut_ records that only part of the days' rows were kept. ExportCsv uses it to choose the
    // database re-read.
    cut_ = selection.Cut();
    view_.ShowNote(cut_ ? QStringLiteral("Показаны последние %1 строк из %2; в файл «Экспорт CSV» "
                                         "идут все строки этих дней.")
                              .arg(Grouped(selection.Rows.size()), Grouped(selection.Total))
                        : QString());
    // The rows become shared and const, so the view and a running export can keep holding them
    // after a later read replaces rows_.
    rows_ = std::make_shared<const std::vector<TJournalRow>>(std::move(selection.Rows));
    view_.ShowRows(rows_);
    TTextGrid& counts = view_.CountGrid();
    // Row 0 is left for the header, and each profile takes one row from 1 on. A profile with an
    // empty name is shown under the "(кнопка OK)" label.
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
        // An export that is still running makes a new one fail with a message rather than wait in
        // a queue.
        if (exporting_)
            throw std::runtime_error("Экспорт CSV ещё идёт: дождитесь, пока файл будет записан.");
        // Named after the days of the rows shown; before any, after the days chosen.
        const auto [first, last] =
            shown_.first.empty() ? view_.Range() : std::pair(shown_.first, shown_.last);
        // One day gives a name with that day alone; otherwise first and last are joined by a
        // hyphen.
        const QString name = QString::fromStdString(
            "journal-" + first + (last == first ? std::string() : "-" + last) + ".csv");
        const std::optional<QString> path = dialogs_.SaveFileName(
            QStringLiteral("Экспорт CSV"), name, QStringLiteral("CSV (*.csv)"));
        if (!path) return;
        QString picture = *path;
        // The picture takes the CSV path with a case-insensitive ".csv" swapped for ".png". Other
        // names just get ".png" appended, so "a.txt" gives "a.txt.png".
        if (picture.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) picture.chop(4);
        picture += QStringLiteral(".png");
        // The chart is saved before the thread starts. If saving fails, no CSV is written.
        if (!view_.SaveChart(picture))
            throw std::runtime_error(("Не удалось записать " + picture).toStdString());
        // exporting_ is false here only after Exported ran, so the previous thread has already
        // posted its result and join waits only for it to return.
        if (exporter_.joinable()) exporter_.join();  // its end has been taken: it is over
        exporting_ = true;
        // The lambda copies what it needs: the copy of rows_ keeps the shown rows alive, and
        // shown_, cut_ and the database name are fixed at this moment. When exporter_ is destroyed
        // with the page, std::jthread requests the stop that the database writer checks.
        exporter_ = std::jthread([this, rows = rows_, path = *path, cut = cut_,
                                  location = host_.Database().DatabaseName(), days = shown_](
                                     std::stop_token stop) {
            const std::optional<QString> error =
                cut ? WriteCsvFromDatabase(path, location, days.first, DayAfter(days.last), stop)
                    : WriteCsv(path, rows);
            QMetaObject::invokeMethod(
                &inbox_, [this, error] { Exported(error); }, Qt::QueuedConnection);
        });
    });
}

void TJournalPage::Exported(const std::optional<QString>& error) {
    // Runs in inbox_'s thread once the export thread is done, which lets the next ExportCsv go
    // ahead.
    exporting_ = false;
    if (error) errors_.Show(*error);
}
