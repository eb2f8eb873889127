// QSerialPort the way its documentation shows: readyRead, readAll, a QTimer for the poll.

#include <QCoreApplication>
#include <QSerialPort>
#include <QTimer>
#include <cstdio>

#include "adapters.h"

namespace peers {

// Runs one QSerialPort under a Qt event loop; each readyRead empties the port into the shared
// sink, so the framer gets whatever chunk sizes Qt delivers.
int RunQSerialPort(ChildContext& context) {
    int argc = 1;
    char name[] = "qserialport";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    PacketSink sink(context);
    QSerialPort port(QString::fromStdString(context.path));
    port.setBaudRate(QSerialPort::Baud115200);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    QObject::connect(&port, &QSerialPort::readyRead, [&] {
        const QByteArray bytes = port.readAll();
        sink.Feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    });
    // The adapter only records the report; whatever the library does afterwards is measured.
    QObject::connect(&port, &QSerialPort::errorOccurred, [&](QSerialPort::SerialPortError error) {
        // Only ResourceError counts as a hang-up, and ReportHangup keeps just the first report.
        if (error == QSerialPort::ResourceError) ReportHangup(context);
    });
    if (!port.open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "qserialport: %s\n", port.errorString().toLocal8Bit().constData());
        SendToken(context, kTokenFailed);
        return 1;
    }
    QTimer poll;
    if (context.mode == Mode::Poll) {
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // PollCommand is called twice, once for the data pointer and once for the size.
            port.write(PollCommand().data(), static_cast<qint64>(PollCommand().size()));
        });
        poll.start(kPollIntervalMs);
    }
    // Queued for the event loop, so the ready token goes out only once app.exec is running.
    QTimer::singleShot(0, [&] { ReportReady(context); });
    return app.exec();
}

}  // namespace peers
