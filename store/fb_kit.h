#pragma once
// The parts of the Firebird 3 kit that the station names when one is missing, as this system
// calls them and with what installs them (one source per system: fb_kit_posix.cpp and
// fb_kit_win.cpp).
//
//   Debian:  the client libfbclient.so.2 (package libfbclient2); the embedded engine, the
//            plugin libEngine12.so in the client's plugins folder
//            (/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins, package firebird3.0-server-core)
//   Windows: the client fbclient.dll; the embedded engine, plugins\engine12.dll in the kit's
//            folder beside fbclient.dll, with the ICU libraries, intl\fbintl.dll and firebird.msg
//            of the same kit

struct TFbKit {
    const char* ClientLibrary;  // the file the station loads
    const char* ClientHint;     // what to install when it cannot be loaded
    const char* EnginePlugin;   // the embedded engine's file in the client's plugins folder
    const char* EngineHint;     // what to install when the client loads no engine
};

extern const TFbKit kFbKit;
