// Ours on its real path: the event thread waits, queues each batch to the Qt main loop, and the
// link takes the received bytes into the framer in one step. Ours, direct: the same port with
// its events handled on the event thread itself (smNone), so the row shows what our own code
// costs apart from the hand-over to the main thread.

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "adapters.h"
#include "serial/com_port.h"

namespace peers {

namespace {

int RunPort(ChildContext& context, TSyncMethod syncMethod) {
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
    port.SetSyncMethod(syncMethod);
    port.SetTriggersOnRxChar(false);
    sink.Framer().SetComPort(&port);
    try {
        port.OpenPort();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ours: %s\n", e.what());
        SendToken(context, kTokenFailed);
        return 1;
    }
    // The event thread tells the application once when the device vanishes; a write that fails
    // afterwards says the same.
    port.OnDeviceLost = [&](TComponent*, std::int32_t) { ReportHangup(context); };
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

}  // namespace

int RunOurs(ChildContext& context) {
    return RunPort(context, smThreadSync);
}

int RunOursDirect(ChildContext& context) {
    return RunPort(context, smNone);
}

}  // namespace peers
