// The one library of the libserialport adapter executable, which carries the modem-line shim.

#include <cstdio>

#include "adapters.h"

namespace peers {

int RunLibrary(ChildContext& context) {
    if (context.library == "libserialport") return RunLibserialport(context);
    std::fprintf(stderr, "unknown library %s\n", context.library.c_str());
    SendToken(context, kTokenFailed);
    return 2;
}

}  // namespace peers
