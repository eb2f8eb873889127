#pragma once
// The client library's master interface, obtained once the environment is ready for the
// embedded engine (see lock_folder.h).

#include <firebird/Interface.h>

Firebird::IMaster* FbMaster();
