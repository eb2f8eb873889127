#pragma once
// A shared library loaded at run time (dlopen on POSIX, LoadLibrary on Windows), unloaded with
// its owner.

#include <string>

class TSharedLibrary {
  public:
    TSharedLibrary() = default;
    ~TSharedLibrary();
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;

    // Loads the library by name, as the system's loader finds it. False, with Error() telling
    // why, when it cannot.
    bool Load(const std::string& name);
    bool Loaded() const { return handle_ != nullptr; }
    // The address of an exported symbol; null when there is none.
    void* Symbol(const char* name) const;
    const std::string& Error() const { return error_; }

  private:
    void* handle_ = nullptr;
    std::string error_;
};
