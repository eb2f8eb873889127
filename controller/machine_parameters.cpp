#include "controller/machine_parameters.h"

#include <array>
#include <optional>
#include <variant>

#include "controller/units.h"
#include "text/convert_error.h"
#include "text/cp1251.h"
#include "text/numtext.h"

namespace {

// How a value text becomes its field.
using FieldRef = std::variant<long double MachineParameters::*, std::string MachineParameters::*,
                              std::int32_t MachineParameters::*>;

struct KeyField {
    std::string_view upperKey;
    FieldRef field;
};

// In the order of the record; the first match takes the row.
const std::array<KeyField, 17> kKeyFields{{
    {"ZERO", &MachineParameters::ZERO},
    {"MAX_L", &MachineParameters::MAX_L},
    {"MIN_L", &MachineParameters::MIN_L},
    {"PWD", &MachineParameters::PWD},
    {"COMPORT", &MachineParameters::COMPORT},
    {"QTY_IMPULS", &MachineParameters::QTY_IMPULS},
    {"ACCELERATION", &MachineParameters::acceleration},
    {"DELTA", &MachineParameters::delta},
    {"SPEEDDEFAULT", &MachineParameters::SpeedDefault},
    {"ACCELERATIONZ", &MachineParameters::accelerationZ},
    {"SPEEDZERO", &MachineParameters::SpeedZero},
    {"ENCDIS", &MachineParameters::EncDis},
    {"ENDSTT", &MachineParameters::EndstT},
    {"ENC_TYPE", &MachineParameters::ENC_TYPE},
    {"QTY_ERROR", &MachineParameters::qty_error},
    {"ACC_BAL", &MachineParameters::ACC_BAL},
    {"DIRECTION", &MachineParameters::DIRECTION},
}};

// Keys may come from a fixed-width column padded with blanks.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// A point and a comma both serve as the decimal separator of ZERO.
long double ReadZero(std::string_view value) {
    return ParseFloat(ReplaceChar(value, '.', kDecimalSeparator), kDecimalSeparator);
}

void Store(MachineParameters& params, const FieldRef& field, std::string_view value) {
    std::visit(
        [&](auto member) {
            using Field = std::remove_reference_t<decltype(params.*member)>;
            if constexpr (std::is_same_v<Field, long double>)
                params.*member = ReadZero(value);
            else if constexpr (std::is_same_v<Field, std::int32_t>)
                params.*member = ParseInt32(value);
            else
                params.*member = std::string(value);
        },
        field);
}

// The first entry of the table the key matches: blanks trimmed, upper case, exact comparison.
const KeyField* FindKey(std::string_view key) {
    const std::string upper = UpperCp1251(TrimBlanks(key));
    for (const KeyField& kf : kKeyFields)
        if (upper == kf.upperKey) return &kf;
    return nullptr;
}

// The bounds of the working range are kept as text and read as whole millimetres at every
// range check.
bool IsRangeBound(const FieldRef& field) {
    return field == FieldRef(&MachineParameters::MIN_L) ||
           field == FieldRef(&MachineParameters::MAX_L);
}

// A bound as the range check reads it; nothing when it would fail there.
std::optional<std::int32_t> WholeMm(std::string_view bound) {
    try {
        return ParseInt32(bound);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

// Every length the gate lets through goes to the controller as a 32-bit unit count, so both
// bounds of the range must fit one at the scale.
void CheckBoundInUnits(std::string_view key, std::optional<std::int32_t> bound,
                       std::int32_t qtyImpuls) {
    if (!bound || qtyImpuls == 0 || FitsUnitCount(*bound, qtyImpuls)) return;
    throw EParameterValue(std::string(key) + " (" + FormatInteger(*bound) + " мм) при QTY_IMPULS " +
                          FormatInteger(qtyImpuls) +
                          " не помещается в 32-битный счёт единиц контроллера");
}

}  // namespace

void BeginParameterLoad(MachineParameters& params) {
    params.ParameterRowCount = 0;
}

void ApplyParameterRow(MachineParameters& params, std::string_view key, std::string_view value,
                       ParameterLoad mode) {
    ++params.ParameterRowCount;
    const KeyField* kf = FindKey(key);
    if (!kf) return;
    const bool keepSpeed = mode == ParameterLoad::kKeepSpeedDefault &&
                           kf->field == FieldRef(&MachineParameters::SpeedDefault);
    if (!keepSpeed) Store(params, kf->field, value);
}

void LoadParameterRows(MachineParameters& params, std::span<const ParameterRow> rows,
                       ParameterLoad mode) {
    BeginParameterLoad(params);
    for (const ParameterRow& row : rows) ApplyParameterRow(params, row.key, row.value, mode);
}

bool IsParameterKey(std::string_view key, std::string_view upperName) {
    const KeyField* kf = FindKey(key);
    return kf && kf->upperKey == upperName;
}

bool IsNumericParameter(std::string_view key) {
    const KeyField* kf = FindKey(key);
    return kf && (!std::holds_alternative<std::string MachineParameters::*>(kf->field) ||
                  IsRangeBound(kf->field));
}

void CheckParameterValue(const MachineParameters& current, std::string_view key,
                         std::string_view value) {
    const KeyField* kf = FindKey(key);
    if (!kf) return;
    MachineParameters after = current;
    Store(after, kf->field, value);  // the load's own conversion, and its error
    const bool scale = kf->field == FieldRef(&MachineParameters::QTY_IMPULS);
    if (scale && after.QTY_IMPULS == 0) throw EParameterValue("QTY_IMPULS не может быть равен 0");
    if (!scale && !IsRangeBound(kf->field)) return;
    if (!scale) ParseInt32(value);  // as the range check reads it
    const std::optional<std::int32_t> minL = WholeMm(after.MIN_L);
    const std::optional<std::int32_t> maxL = WholeMm(after.MAX_L);
    if (minL && maxL && *minL > *maxL)
        throw EParameterValue("MIN_L (" + FormatInteger(*minL) + ") не может быть больше MAX_L (" +
                              FormatInteger(*maxL) + ")");
    CheckBoundInUnits("MIN_L", minL, after.QTY_IMPULS);
    CheckBoundInUnits("MAX_L", maxL, after.QTY_IMPULS);
}
