#pragma once
// Inside the platform layer: the communication device on a terminal, through its driver
// (tty_driver.h). Real serial devices and pseudo-terminals open this way; a test opens it on a
// driver of its own.

#include <memory>

#include "platform/posix/tty_driver.h"
#include "platform/win_types.h"

// Registers a communication device working through `driver` and returns its handle.
HANDLE OpenTtyDevice(std::unique_ptr<TtyDriver> driver);
