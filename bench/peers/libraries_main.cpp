// The libraries of the main adapter executable.

#include <cstdio>

#include "adapters.h"

namespace peers {

// Picks the adapter by exact name; libserialport has no branch here and falls into the unknown
// case, whose failed token ends the driver's wait at once.
int RunLibrary(ChildContext& context) {
    const std::string& lib = context.library;
    if (lib == "ours") return RunOurs(context);
    if (lib == "ours-direct") return RunOursDirect(context);
    if (lib == "qserialport") return RunQSerialPort(context);
    if (lib == "asio") return RunAsio(context);
    if (lib == "floor") return RunFloor(context);
    std::fprintf(stderr, "unknown library %s\n", lib.c_str());
    SendToken(context, kTokenFailed);
    return 2;
}

}  // namespace peers
