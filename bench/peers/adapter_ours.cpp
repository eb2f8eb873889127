// Ours on its real path: the event thread waits, hands each batch synchronously to the Qt main
// loop, the port reads once and its link gives the bytes to the framer.

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "adapters.h"
#include "serial/com_port.h"

namespace peers {

int RunOurs(ChildContext& context) {
    int argc = 1;
    char name[] = "ours";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    PacketSink sink(context);
    TComPort port;
    port.SetPort(context.path);
    port.SetBaudRate(br115200);
    port.SetDataBits(dbEight);
    port.SetStopBits(sbOneStopBit);
    port.Parity().SetBits(prNone);
    port.FlowControl().SetFlowControl(fcNone);
    port.SetEvents(kAllComEvents);
    port.SetSyncMethod(smThreadSync);
    port.SetTriggersOnRxChar(false);
    sink.Framer().SetComPort(&port);
    try {
        port.OpenPort();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ours: %s\n", e.what());
        SendToken(context, kTokenFailed);
        return 1;
    }
    // The port tells the application nothing when its device vanishes: its event thread ends
    // and the next read or write fails. The driver watches for the thread's end.
    QTimer poll;
    if (context.mode == Mode::Poll) {
        QObject::connect(&poll, &QTimer::timeout, [&] {
            try {
                port.WriteText(PollCommand());
            } catch (const std::exception&) {
                ReportHangup(context);
                poll.stop();
            }
        });
        poll.start(kPollIntervalMs);
    }
    QTimer::singleShot(0, [&] { ReportReady(context); });
    return app.exec();
}

}  // namespace peers
