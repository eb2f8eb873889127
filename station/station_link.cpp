// TStation: the link to the controller as the operator sees it, and the port's recovery when
// its device has gone away and comes back.

#include <cstdio>

#include "platform/tick.h"
#include "station/error_reporter.h"
#include "station/operator_view.h"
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
    PortReopen.start();
    ShowLink();
    errors_.Show(QStringLiteral("Порт ") + FromCp1251(ComPort.Port()) +
                 QStringLiteral(" потерян: ") + reason +
                 QStringLiteral(". Станция открывает его снова каждую секунду"));
}

void TStation::ReopenTick() {
    ShowLink();
    if (Busy() || CloseRequested()) return;
    try {
        ComPort.OpenPort();
    } catch (const std::exception&) {
        // Not back yet, or gone again while opening (the port may then be open): tried again
        // in a second, quietly, from a closed port.
        CloseQuietly();
        return;
    }
    PortReopen.stop();
    // As at start-up: the controller's next report says whether it is still homed.
    stationState.HomeOk = 0;
    stationState.HomingRequested = 0;
    link_.Reopened(GetTickCount());
    std::fprintf(
        stderr, "talvo: %s\n",
        (QStringLiteral("связь с контроллером восстановлена: ") + FromCp1251(ComPort.Port()))
            .toUtf8()
            .constData());
    ShowLink();
    Guard([this] { ConfigureLine(); });
    // A line lost during start-up left the list unfilled; the line is back, the list follows.
    if (!profileListFilled_) Guard([this] { FillProfileList(); });
}

void TStation::CloseQuietly() {
    try {
        ComPort.ClosePort();
    } catch (const std::exception&) {
        // Nothing of a device that has gone needs closing any more.
    }
}

void TStation::ShowLink() {
    const std::uint32_t now = GetTickCount();
    view_.ShowLink(link_.LinkLine(now), link_.HomedLine(stationState.HomeOk, now),
                   link_.Stale(now));
}
