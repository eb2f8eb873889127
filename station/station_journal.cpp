// TStation: what the station writes into the shop journal. Rows go to the journal's writer,
// which keeps them off the line: adding one never waits for the database.

#include <QSysInfo>

#include "controller/commands.h"
#include "controller/units.h"
#include "platform/tick.h"
#include "station/error_reporter.h"
#include "station/station.h"
#include "station/ui_text.h"
#include "text/cp1251.h"

namespace {

// A text for a Windows-1251 column; what the code page lacks becomes "?".
std::string JournalText(const QString& text) {
    QString kept;
    for (QChar c : text) {
        try {
            ToCp1251(QString(c));
            kept += c;
        } catch (const ETextEncoding&) {
            kept += QChar('?');
        }
    }
    return ToCp1251(kept);
}

}  // namespace

void TStation::StartJournal() {
    stationName_ = JournalText(QSysInfo::machineHostName()).substr(0, 64);
    journal_ = std::make_unique<TJournalWriter>(
        IBDatabase1.DatabaseName(), [this](const std::string& why) {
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
        });
}

void TStation::Journal(TJournalRow row) {
    if (!journal_) return;
    row.Station = stationName_;
    journal_->Add(std::move(row));
}

void TStation::Journal(TJournalKind kind, const QString& detail) {
    TJournalRow row;
    row.Kind = kind;
    row.Detail = JournalText(detail);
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
    row.Detail = JournalText(detail);
    return row;
}

void TStation::JournalAttempt(TJournalKind kind, const std::string& command,
                              const QString& detail) {
    Journal(AttemptRow(kind, command, detail));
}

void TStation::JournalReached(std::optional<TJournalRow> row) {
    if (row) Journal(std::move(*row));
}
