#pragma once
// The machine parameters as the station holds them in memory, and the key loop that fills them
// from the rows of the parameter table.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// One field per parameter key. Text fields hold the stored bytes exactly (Windows-1251, no
// trimming), because the commands carry them to the controller unchanged.
struct MachineParameters {
    long double ZERO = 0;
    std::string MAX_L;
    std::string MIN_L;
    std::string PWD;
    std::string COMPORT;
    std::int32_t QTY_IMPULS = 0;
    std::int32_t acceleration = 0;
    std::int32_t delta = 0;
    std::string SpeedDefault;
    std::int32_t accelerationZ = 0;
    std::string SpeedZero;
    std::string EncDis;
    std::string EndstT;
    std::string ENC_TYPE;
    std::int32_t qty_error = 0;
    std::int32_t ACC_BAL = 0;
    std::int32_t DIRECTION = 0;
    // Rows read by the last load, known keys or not; the settings grid is sized from it.
    std::int32_t ParameterRowCount = 0;
};

// The start-up load sets every key; the reload after an edit in the settings window keeps the
// speed of the working parameter set that was read at start-up.
enum class ParameterLoad { kAllKeys, kKeepSpeedDefault };

// One row of the parameter table: its key and its value text, as the database returned them.
struct ParameterRow {
    std::string key;
    std::string value;
};

// Starts a load: the row count goes back to 0, every field keeps its value until a row sets it.
void BeginParameterLoad(MachineParameters& params);

// Takes one row: counts it, matches its key (blanks trimmed, upper case, exact comparison) and
// stores the converted value; an unknown key is only counted. A value that does not convert
// throws EConvertError; the rows taken before it keep their effect and the failing row is
// already counted.
void ApplyParameterRow(MachineParameters& params, std::string_view key, std::string_view value,
                       ParameterLoad mode);

// BeginParameterLoad, then ApplyParameterRow for every row in order (the last row of a key
// wins). Throws at the first row whose value does not convert.
void LoadParameterRows(MachineParameters& params, std::span<const ParameterRow> rows,
                       ParameterLoad mode);
