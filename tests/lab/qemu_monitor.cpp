/*
 * Speaks QMP as one JSON object per line. The constructor reads QEMU's greeting and sends
 * qmp_capabilities; Execute sends a command and reads until its answer, queueing any events that
 * come first; WaitForDeviceEvent searches that queue before reading more.
 */
#include "qemu_monitor.h"

#include <QJsonDocument>
#include <stdexcept>

namespace {

constexpr auto kAnswerTime = std::chrono::seconds(30);

}  // namespace

QemuMonitor::QemuMonitor(const std::string& socketPath, UnixStream::Clock::time_point deadline,
                         const std::function<bool()>& keepTrying)
    : stream_(socketPath, deadline, keepTrying) {
    // The greeting gets its own 30 s; `deadline` only bounds the connection.
    if (!Read(UnixStream::Clock::now() + kAnswerTime).contains("QMP"))
        throw std::runtime_error("QEMU's monitor sent no greeting");
    Execute("qmp_capabilities");
}

QJsonObject QemuMonitor::Read(UnixStream::Clock::time_point deadline) {
    const auto line = stream_.ReadLine(deadline);
    if (!line) throw std::runtime_error("QEMU's monitor did not answer");
    return QJsonDocument::fromJson(QByteArray::fromStdString(*line)).object();
}

QJsonValue QemuMonitor::Execute(const QString& command, const QJsonObject& arguments) {
    QJsonObject request{{"execute", command}};
    if (!arguments.isEmpty()) request["arguments"] = arguments;
    stream_.Send(QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString() + "\n");
    // One deadline covers the whole reply, so a run of events cannot stretch the wait past 30 s.
    const auto deadline = UnixStream::Clock::now() + kAnswerTime;
    for (;;) {
        QJsonObject answer = Read(deadline);
        if (answer.contains("event")) {
            events_.push_back(answer);
        } else if (answer.contains("error")) {
            throw std::runtime_error(command.toStdString() + ": " +
                                     answer["error"].toObject()["desc"].toString().toStdString());
        } else {
            return answer["return"];
        }
    }
}

bool QemuMonitor::WaitForDeviceEvent(const QString& name, const QString& id,
                                     std::chrono::milliseconds timeout) {
    const auto deadline = UnixStream::Clock::now() + timeout;
    for (;;) {
        for (auto it = events_.begin(); it != events_.end(); ++it) {
            if ((*it)["event"].toString() == name &&
                (*it)["data"].toObject()["device"].toString() == id) {
                // Erased once matched, so one event cannot satisfy a second wait; other events
                // stay queued.
                events_.erase(it);
                return true;
            }
        }
        const auto line = stream_.ReadLine(deadline);
        if (!line) return false;
        // No command is in flight here, so every line read is taken as an event.
        events_.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(*line)).object());
    }
}
