/*
 * Asks the client's plugin manager whether the embedded engine provider loads, and reports the
 * client's plugins folder.
 */
#include "store/fb_engine.h"

#include <firebird/Interface.h>

#include "store/fb_ptr.h"
#include "store/fb_status.h"

namespace {

constexpr char kEngineProvider[] = "Engine12";

}  // namespace

bool EngineLoadable() {
    try {
        return FbCall([](Firebird::ThrowStatusWrapper* st) {
            Firebird::IPluginManager* plugins = FbMaster()->getPluginManager();
            FbPtr<Firebird::IPluginSet> set(plugins->getPlugins(
                st, Firebird::IPluginManager::TYPE_PROVIDER, kEngineProvider, nullptr));
            Firebird::IPluginBase* engine = set->getPlugin(st);
            // An empty plugin set is the clear "no". A found engine is released at once, since
            // only its presence matters.
            if (!engine) return false;
            plugins->releasePlugin(engine);
            return true;
        });
    } catch (const EDatabaseError&) {
        return true;
    }
}

std::string ClientPluginsFolder() {
    const char* folder =
        FbMaster()->getConfigManager()->getDirectory(Firebird::IConfigManager::DIR_PLUGINS);
    // A null directory gives an empty string.
    return folder ? folder : "";
}
