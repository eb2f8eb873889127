#include "store/fb_master.h"

#include "store/lock_folder.h"

Firebird::IMaster* FbMaster() {
    // The engine reads FIREBIRD_LOCK once, when it first starts, so the folder must be chosen
    // before the library is touched at all.
    static Firebird::IMaster* const master = [] {
        EnsureLockFolder();
        return Firebird::fb_get_master_interface();
    }();
    return master;
}
