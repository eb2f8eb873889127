// TStation: what the station writes into the shop journal. Rows go to the journal's writer,
// which keeps them off the line: adding one never waits for the database.

#include <QSysInfo>
#include <cstdio>

#include "controller/commands.h"
#include "controller/units.h"
#include "platform/data_folder.h"
#include "platform/tick.h"
#include "station/error_reporter.h"
#include "station/station.h"
#include "station/ui_text.h"
#include "store/journal_spool.h"
#include "text/cp1251.h"

namespace {

// A line on standard error, for whoever runs the station from a terminal or a service.
void Tell(const QString& line) {
    std::fprintf(stderr, "talvo: %s\n", line.toUtf8().constData());
}

// Where this run keeps the rows the database has not taken by its end: nothing when the
// system names no data folder (then said once).
std::filesystem::path SpoolFile(const std::string& location) {
    try {
        return JournalSpoolPath(DataFolder(), location);
    } catch (const std::exception& e) {
        Tell(QStringLiteral("журнал: нет папки для записей, не попавших в базу (") +
             MessageText(e.what()) + QStringLiteral(")"));
        return {};
    }
}

}  // namespace

void TStation::StartJournal() {
    stationName_ = ToCp1251Replacing(QSysInfo::machineHostName()).substr(0, 64);
    const std::string& location = IBDatabase1.DatabaseName();
    journal_ = std::make_unique<TJournalWriter>(
        location,
        [this](const std::string& why) {
            // Told once, from the writer's thread; InputSensor goes with the station, and with it
            // a message still on its way.
            QMetaObject::invokeMethod(
                &InputSensor,
                [this, why] {
                    errors_.Show(QStringLiteral("Журнал не ведётся: в базе нельзя создать его "
                                                "таблицу (") +
                                 MessageText(why) + QStringLiteral(")"));
                },
                Qt::QueuedConnection);
        },
        SpoolFile(location));
    if (journal_->FromSpool() > 0)
        Tell(QStringLiteral("журнал: %1 записей прошлого запуска, не попавших тогда в базу, "
                            "записываются первыми")
                 .arg(journal_->FromSpool()));
    if (!journal_->SpoolError().empty())
        Tell(QStringLiteral("журнал: записи прошлого запуска не прочитаны: ") +
             MessageText(journal_->SpoolError()));
}

void TStation::CloseJournal() {
    if (!journal_) return;
    const TJournalEnd end = journal_->Close();
    if (end.kept > 0)
        Tell(QStringLiteral("журнал: %1 записей не попали в базу и сохранены в %2; они будут "
                            "записаны при следующем запуске, который её достигнет")
                 .arg(end.kept)
                 .arg(QString::fromStdWString(end.file.wstring())));
    if (end.lost > 0)
        Tell(QStringLiteral("журнал: %1 записей потеряны: их не приняла ни база, ни файл (") .arg(end.lost) +
             MessageText(end.error) + QStringLiteral(")"));
    journal_.reset();
}

void TStation::Journal(TJournalRow row) {
    if (!journal_) return;
    row.Station = stationName_;
    journal_->Add(std::move(row));
}

void TStation::Journal(TJournalKind kind, const QString& detail) {
    TJournalRow row;
    row.Kind = kind;
    row.Detail = ToCp1251Replacing(detail);
    Journal(std::move(row));
}

TJournalRow TStation::AttemptRow(TJournalKind kind, const std::string& command,
                                 const QString& detail) const {
    TJournalRow row;
    row.Kind = kind;
    row.Profile = attempt_ ? attempt_->profile : std::string();
    row.Units = PositioningUnits(command);
    if (attempt_)
        row.TargetMm = attempt_->mm;
    else if (row.Units && machineParameters.QTY_IMPULS != 0)
        row.TargetMm = UnitsToMmTruncTenth(*row.Units, machineParameters.QTY_IMPULS);
    row.Detail = ToCp1251Replacing(detail);
    return row;
}

void TStation::JournalAttempt(TJournalKind kind, const std::string& command,
                              const QString& detail) {
    Journal(AttemptRow(kind, command, detail));
}

void TStation::JournalReached(std::optional<TJournalRow> row) {
    if (row) Journal(std::move(*row));
}

void TStation::WatchReach(const std::string& command) {
    TJournalRow row = AttemptRow(TJournalKind::kPositioned, command, {});
    // The row is stamped when its command went out, not when the axis got there.
    row.At = std::chrono::system_clock::now();
    const std::int32_t units = PositioningUnits(command).value_or(0);
    reach_.Start(std::move(row), UnitsToMmTruncTenth(units, machineParameters.QTY_IMPULS),
                 positionMm_, TickCount());
    positionedLine_ = attempt_ ? attempt_->line : -1;
    // A scanned piece counts as done once its command has gone out.
    if (attempt_ && attempt_->scan) {
        CountScan(*attempt_->scan);
        attempt_->scan.reset();
    }
}
