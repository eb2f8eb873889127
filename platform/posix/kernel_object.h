#pragma once
// Inside the platform layer: the objects behind handles. A handle is a number that is never
// reused, so a late call with a closed handle fails instead of reaching a newer object.

#include <memory>

#include "platform/win_types.h"

class KernelObject {
  public:
    virtual ~KernelObject() = default;
    // CloseHandle: the object stops serving; it is freed when the last user lets go.
    virtual void OnClose() {}
};

HANDLE RegisterObject(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupObject(HANDLE handle);
std::shared_ptr<KernelObject> UnregisterObject(HANDLE handle);

template <typename T>
std::shared_ptr<T> LookupAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookupObject(handle));
}
