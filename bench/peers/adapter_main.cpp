// The adapter process: one library, chosen by the first argument; the driver starts it.

#include <cstdio>
#include <cstring>

#include "adapters.h"

int main(int argc, char** argv) {
    peers::ChildContext context;
    if (!peers::ParseChild(argc, argv, context)) {
        std::fprintf(stderr, "usage: %s LIBRARY listen|poll DEVICE SHARED CONTROL ANSWER\n",
                     argv[0]);
        return 2;
    }
    peers::StartMeter(context);
    return peers::RunLibrary(context);
}
