/*
 * Loads a shared library by name, frees it with the object and looks symbols up in it; a failed
 * load keeps the system's description and code in error_.
 */
#include "platform/shared_library.h"

#include "platform/last_error.h"
#include "platform/win/windows_api.h"

TSharedLibrary::~TSharedLibrary() {
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

bool TSharedLibrary::Load(const std::string& name) {
    handle_ = LoadLibraryA(name.c_str());
    if (handle_) return true;
    const DWORD code = GetLastError();
    error_ = OsErrorDescription(code) + " (error " + std::to_string(code) + ")";
    return false;
}

void* TSharedLibrary::Symbol(const char* name) const {
    return handle_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name))
                   : nullptr;
}
