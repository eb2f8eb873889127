#pragma once
// The settings a port stores, one row per key, in the order they are written and read: the
// groups spBasic, spOthers, spParity, spBuffer, spTimeouts, spFlowControl, each in its own key
// order. A row either holds a text form or a 32-bit integer.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "serial/com_types.h"

class TCustomComPort;

struct TStoredSetting {
    TStoredProp group;
    const char* key;
    // Text rows: the current value's text form, and the setter fed with the parsed text.
    std::string (*text)(TCustomComPort& port);
    void (*setText)(TCustomComPort& port, std::string_view text);
    // Integer rows.
    std::int32_t (*number)(TCustomComPort& port);
    void (*setNumber)(TCustomComPort& port, std::int32_t value);
    // When set, the row takes part only while this holds (checked after the rows before it
    // have been loaded).
    bool (*applies)(const TCustomComPort& port);
    // When set, an INI file without the key gives this instead of the current value.
    const std::int32_t* missingValue;

    bool IsText() const { return text != nullptr; }
};

std::span<const TStoredSetting> StoredSettings();
