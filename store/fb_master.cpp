#include "store/fb_master.h"

#include <mutex>
#include <string>

#include "platform/shared_library.h"
#include "store/database_error.h"
#include "store/fb_kit.h"
#include "store/lock_folder.h"

namespace {

using MasterEntry = Firebird::IMaster* (*)();

}  // namespace

const char* FbClientLibraryName() {
    return kFbKit.ClientLibrary;
}

Firebird::IMaster* FbMaster() {
    static std::mutex mu;
    // Never unloaded: the engine's threads may outlive every static of ours.
    static TSharedLibrary& library = *new TSharedLibrary;
    static Firebird::IMaster* master = nullptr;
    std::lock_guard lock(mu);
    if (master) return master;
    // The engine reads FIREBIRD_LOCK once, when it first starts, so the folder must be chosen
    // before the library is touched at all.
    EnsureLockFolder();
    const std::string name = kFbKit.ClientLibrary;
    if (!library.Loaded() && !library.Load(name))
        throw EDatabaseError("The Firebird client library " + name + " could not be loaded (" +
                             library.Error() + "): " + kFbKit.ClientHint);
    auto entry = reinterpret_cast<MasterEntry>(library.Symbol("fb_get_master_interface"));
    if (!entry)
        throw EDatabaseError("The Firebird client library " + name +
                             " has no fb_get_master_interface: " + kFbKit.ClientHint);
    master = entry();
    return master;
}
