// TStation: the link to the controller as the operator sees it, and the port's recovery when
// its device has gone away and comes back.

#include <cstdio>

#include "platform/tick.h"
#include "station/dialogs.h"
#include "station/error_reporter.h"
#include "station/operator_view.h"
#include "station/reply_reader.h"
#include "station/station.h"
#include "station/ui_text.h"

bool IsDeviceLoss(const std::exception& error) {
    auto* port = dynamic_cast<const EComPort*>(&error);
    return port && DeviceGone(port->OsError());
}

void TStation::ShowError(const std::exception& error) {
    if (IsDeviceLoss(error))
        NoteLoss(MessageText(error.what()));
    else
        errors_.Show(error);
}

void TStation::Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

void TStation::NoteLoss(const QString& reason) {
    // The event thread, a read and a write may all find the device gone: the first tells.
    if (lossPending_ || link_.PortLost()) return;
    lossPending_ = true;
    // Handled from the event loop: the loss may be noted inside the port's own hand-over,
    // where the port cannot be closed.
    QTimer::singleShot(0, &PortReopen, [this, reason] { HandleLoss(reason); });
}

void TStation::HandleLoss(const QString& reason) {
    if (Busy()) {
        // A sequence on the line fails at its next write; close once it has ended.
        QTimer::singleShot(20, &PortReopen, [this, reason] { HandleLoss(reason); });
        return;
    }
    lossPending_ = false;
    CloseQuietly();
    link_.Lost(reason);
    JournalReached(reach_.Interrupt());
    Journal(TJournalKind::kLinkLost, reason);
    PortReopen.start();
    ShowLink();
    const QString text = QStringLiteral("Порт ") + FromCp1251(ComPort.Port()) +
                         QStringLiteral(" потерян: ") + reason +
                         QStringLiteral(". Станция открывает его снова каждую секунду");
    // A device that opens and fails again at once is one outage, told once: the box comes
    // again only after the controller has answered in between.
    if (lossShown_) {
        std::fprintf(stderr, "talvo: %s\n", text.toUtf8().constData());
        return;
    }
    lossShown_ = true;
    errors_.Show(text);
}

void TStation::OpenLine() {
    ComPort.OpenPort();
    // Nothing received before this open counts after it: neither a reply cut off at the loss
    // nor what the controller said then. Its next report says whether it is still homed. (The
    // new connection's bytes reach the framer only once the main thread serves its queue.)
    ComDataPacket1.ResetBuffer();
    ForgetReports(stationState);
    positionMm_.reset();
    badReportRun_ = false;
}

void TStation::NoteControllerId() {
    const std::string& id = stationState.ControllerId;
    if (id.empty()) return;
    if (knownControllerId_.empty()) knownControllerId_ = id;
    if (id == knownControllerId_) {
        // The controller the station knows is back: nothing to confirm any more.
        otherController_.reset();
        return;
    }
    if (otherController_ && otherController_->now == id) return;
    otherController_ = ControllerChange{knownControllerId_, id};
    Journal(TJournalKind::kController, ControllerChangeText());
    // Asked once the hand-over that brought the report has returned.
    QTimer::singleShot(0, &InputSensor, [this] { Guard([this] { ConfirmController(); }); });
}

QString TStation::ControllerChangeText() const {
    if (!otherController_) return {};
    return QStringLiteral("На линии другой контроллер: было «") +
           QuoteForOperator(otherController_->was) + QStringLiteral("», теперь «") +
           QuoteForOperator(otherController_->now) + QStringLiteral("»");
}

bool TStation::ConfirmController() {
    if (!otherController_) return true;
    const ControllerChange change = *otherController_;
    const bool confirmed = dialogs_.Confirm(
        QStringLiteral("Warning"),
        ControllerChangeText() +
            QStringLiteral(".\nOK: работать с этим контроллером (сначала проверьте обнуление); "
                           "Cancel: ничего не отправлять."));
    // The box served the event loop: the line may have said something else meanwhile.
    if (!confirmed || !otherController_ || otherController_->now != change.now) return false;
    knownControllerId_ = change.now;
    otherController_.reset();
    Journal(TJournalKind::kController, QStringLiteral("подтверждён оператором: «") +
                                           QuoteForOperator(change.now) + QStringLiteral("»"));
    return true;
}

void TStation::ReopenTick() {
    ShowLink();
    if (Busy() || CloseRequested()) return;
    try {
        OpenLine();
    } catch (const std::exception&) {
        // Not there yet, or gone again while opening (the port may then be open): tried again
        // in a second, quietly, from a closed port.
        CloseQuietly();
        return;
    }
    PortReopen.stop();
    stationState.HomingRequested = 0;
    const bool lost = link_.PortLost();
    if (lost)
        link_.Reopened(TickCount());
    else
        link_.Opened(TickCount());
    const QString news = lost ? QStringLiteral("связь с контроллером восстановлена: ")
                              : QStringLiteral("порт открыт: ");
    std::fprintf(stderr, "talvo: %s\n", (news + FromCp1251(ComPort.Port())).toUtf8().constData());
    if (lost) Journal(TJournalKind::kLinkBack, FromCp1251(ComPort.Port()));
    ShowLink();
    Guard([this] { ConfigureLine(); });
    // Start-up without the port, or a line lost during start-up, left the list unfilled.
    if (!profileListFilled_) Guard([this] { FillProfileList(); });
}

void TStation::CloseQuietly() {
    try {
        ComPort.ClosePort();
    } catch (const std::exception&) {
        // Nothing of a device that has gone needs closing any more.
    }
}

bool TStation::LinkLive() const {
    return !lossPending_ && link_.Live(TickCount());
}

void TStation::ShowLink() {
    const std::uint32_t now = TickCount();
    view_.ShowLink(link_.LinkLine(now), link_.LinkAttention(now),
                   link_.HomedLine(stationState.HomeOk, now),
                   link_.HomedAttention(stationState.HomeOk, now), !link_.Known(now));
}
