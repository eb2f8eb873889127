#pragma once
// One adapter per library: opens the device by path at 115200 8N1 without flow control, hands
// every byte it reads to the shared packet sink, writes the status request every 100 ms in the
// polling mode, and reports a hang-up when the library tells it of one. Each returns only when
// its library's loop ends; the driver ends the process.

#include "child.h"

namespace peers {

int RunOurs(ChildContext& context);
int RunOursDirect(ChildContext& context);
int RunQSerialPort(ChildContext& context);
int RunAsio(ChildContext& context);
int RunFloor(ChildContext& context);
int RunLibserialport(ChildContext& context);

}  // namespace peers

namespace peers {

// Runs the adapter that context.library names; each executable links the libraries it has.
int RunLibrary(ChildContext& context);

}  // namespace peers
