/*
 * Names the Debian client library and engine plugin, and what to install when either is missing.
 */
#include "store/fb_kit.h"

const TFbKit kFbKit = {
    "libfbclient.so.2",
    "install the Firebird 3 client (Debian: libfbclient2)",
    "libEngine12.so",
    "install the embedded engine (Debian: firebird3.0-server-core) for a database file on this "
    "machine, or name a database on a Firebird server (host:/path/MV.GDB)",
};
