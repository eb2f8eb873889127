#pragma once
// The client library's master interface. The library (libfbclient.so.2 on Linux, fbclient.dll
// on Windows) is loaded when a connection first needs it, once the environment is ready for
// the embedded engine (see lock_folder.h); a missing library is an EDatabaseError that names it
// and says what to install, and the next call tries again.

#include <firebird/Interface.h>

Firebird::IMaster* FbMaster();

// The client library's file name on this system.
const char* FbClientLibraryName();
