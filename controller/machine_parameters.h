#pragma once
// The machine parameters as the station holds them in memory, and the key loop that fills them
// from the rows of the parameter table.

#include <cstdint>
#include <span>
#include <stdexcept>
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

// Whether `key` names the parameter whose upper-case name is `upperName` ("PWD", "QTY_IMPULS"),
// matched as the load matches keys.
bool IsParameterKey(std::string_view key, std::string_view upperName);

// Whether the station reads the value of `key` as a number: ZERO, the integer keys, and MIN_L
// and MAX_L, which every range check reads as whole millimetres. Only such values take a point
// for a typed comma; the others are stored as typed.
bool IsNumericParameter(std::string_view key);

// A value the station could read but cannot work with.
class EParameterValue : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Checks a new value for `key` before it is stored, so that the reload and every later start-up
// can read it. The value goes through the load's own conversion for the key and so fails with
// the same EConvertError that would stop the load ("'abc' is not a valid integer value"); MIN_L
// and MAX_L are read as the range check reads them. A QTY_IMPULS of 0, a MIN_L above MAX_L, and
// a bound whose length in controller units would not fit 32 bits at the scale (the other values
// taken from `current`, a bound only when it reads as a whole number) throw EParameterValue with
// a message for the operator. A key the station keeps as text, or does not know, passes.
void CheckParameterValue(const MachineParameters& current, std::string_view key,
                         std::string_view value);
