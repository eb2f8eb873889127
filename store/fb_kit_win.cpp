/*
 * Names the Windows client DLL and engine plugin with install hints. The engine hint lists the
 * files that must lie beside fbclient.dll.
 */
#include "store/fb_kit.h"

const TFbKit kFbKit = {
    "fbclient.dll",
    "install the Firebird 3 client for Windows (fbclient.dll beside the program or on the PATH)",
    "engine12.dll",
    "install the Firebird 3 kit for Windows with its server part, whose fbclient.dll has "
    "plugins\\engine12.dll, its ICU libraries, intl\\fbintl.dll and firebird.msg beside it (see "
    "README-windows.txt), for a database file on this PC, or name a database on a Firebird "
    "server (host:C:\\path\\MV.GDB)",
};
