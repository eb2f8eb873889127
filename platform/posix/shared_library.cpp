/*
 * Loads a shared library with dlopen and looks symbols up in it, keeping the loader's error text
 * when loading fails.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

TSharedLibrary::~TSharedLibrary() {
    if (handle_) dlclose(handle_);
}

bool TSharedLibrary::Load(const std::string& name) {
    // RTLD_NOW makes unresolved symbols fail here instead of at first use. RTLD_LOCAL keeps the
    // library's symbols from serving later loads.
    handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_) return true;
    const char* error = dlerror();
    error_ = error ? error : "unknown error";
    return false;
}

void* TSharedLibrary::Symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}
