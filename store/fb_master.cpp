#include "store/fb_master.h"

#include <mutex>

#include "platform/shared_library.h"
#include "store/database_error.h"
#include "store/lock_folder.h"

namespace {

#if defined(_WIN32)
constexpr char kClientLibrary[] = "fbclient.dll";
constexpr char kInstallHint[] =
    "install the Firebird 3 client for Windows (fbclient.dll beside the program or on the PATH)";
#else
constexpr char kClientLibrary[] = "libfbclient.so.2";
constexpr char kInstallHint[] = "install the Firebird 3 client (Debian: libfbclient2)";
#endif

using MasterEntry = Firebird::IMaster* (*)();

}  // namespace

const char* FbClientLibraryName() {
    return kClientLibrary;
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
    if (!library.Loaded() && !library.Load(kClientLibrary))
        throw EDatabaseError(std::string("The Firebird client library ") + kClientLibrary +
                             " could not be loaded (" + library.Error() + "): " + kInstallHint);
    auto entry = reinterpret_cast<MasterEntry>(library.Symbol("fb_get_master_interface"));
    if (!entry)
        throw EDatabaseError(std::string("The Firebird client library ") + kClientLibrary +
                             " has no fb_get_master_interface: " + kInstallHint);
    master = entry();
    return master;
}
