#pragma once
// QEMU's machine protocol (QMP) on its Unix socket: commands and their answers, and the events
// the machine reports meanwhile.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "unix_stream.h"

class QemuMonitor {
  public:
    // Connects (see UnixStream), reads the greeting and leaves negotiation mode.
    QemuMonitor(const std::string& socketPath, UnixStream::Clock::time_point deadline,
                const std::function<bool()>& keepTrying);

    // Runs `command` and returns what it returned; throws std::runtime_error with QEMU's
    // description when it fails or does not answer within 30 s.
    QJsonValue Execute(const QString& command, const QJsonObject& arguments = {});
    // Waits for the event `name` about the device `id` (also one that came while a command
    // ran); false at the end of `timeout`. The event is used up.
    bool WaitForDeviceEvent(const QString& name, const QString& id,
                            std::chrono::milliseconds timeout);

  private:
    QJsonObject Read(UnixStream::Clock::time_point deadline);

    UnixStream stream_;
    std::vector<QJsonObject> events_;
};
