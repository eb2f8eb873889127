/*
 * Builds the one table of stored settings that saving and loading walk, in a fixed order. Each row
 * pairs a group and key with either a text getter and setter or an integer getter and setter. Rows
 * sit in four arrays that are joined once, on the first call to StoredSettings. The table order is
 * also the load order, so a row loaded later sees the rows before it already set. The custom-speed
 * row depends on this, because it checks the baud rate that the BaudRate row has just loaded.
 */
#include "serial/com_stored_settings.h"

#include <vector>

#include "serial/com_port.h"

namespace {

using P = TCustomComPort;
using V = std::string_view;

// A key missing from an INI file does not keep a custom speed it never named: it means the
// port's initial speed.
constexpr std::int32_t kInitialCustomBaudRate = 9600;

// The integer pair, applies and missingValue are left null. IsText tests only that text is
// non-null, so every Text row needs a real getter.
TStoredSetting Text(TStoredProp group, const char* key, std::string (*get)(P&),
                    void (*set)(P&, V)) {
    return {group, key, get, set, nullptr, nullptr, nullptr, nullptr};
}

// The text pair is left null, so IsText is false and Save and Load use number and setNumber.
TStoredSetting Number(TStoredProp group, const char* key, std::int32_t (*get)(P&),
                      void (*set)(P&, std::int32_t)) {
    return {group, key, nullptr, nullptr, get, set, nullptr, nullptr};
}

// This row must stay after the BaudRate row in kBasic. For example, a load whose BaudRate text
// parses to brCustom makes applies true here, so CustomBaudRate is then read. With any other rate,
// the key is neither read nor written.
TStoredSetting CustomBaudRateRow() {
    TStoredSetting row = Number(
        spBasic, "CustomBaudRate", [](P& p) { return p.CustomBaudRate(); },
        [](P& p, std::int32_t v) { p.SetCustomBaudRate(v); });
    row.applies = [](const P& p) { return p.BaudRate() == brCustom; };
    // The pointer targets a namespace-scope constant, so it stays valid as long as the table does.
    // An INI file without the key then sets 9600 rather than keeping the current custom rate. The
    // registry store ignores the fallback entirely.
    row.missingValue = &kInitialCustomBaudRate;
    return row;
}

// The FlowControl row here is loaded before every FlowControl.* row in kFlowControl, so those
// finer settings are applied after it.
const TStoredSetting kBasic[] = {
    Text(
        spBasic, "Port", [](P& p) { return p.Port(); },
        [](P& p, V t) { p.SetPort(std::string(t)); }),
    Text(
        spBasic, "BaudRate", [](P& p) { return BaudRateText(p.BaudRate()); },
        [](P& p, V t) { p.SetBaudRate(ParseBaudRate(t)); }),
    CustomBaudRateRow(),
    Text(
        spBasic, "StopBits", [](P& p) { return StopBitsText(p.StopBits()); },
        [](P& p, V t) { p.SetStopBits(ParseStopBits(t)); }),
    Text(
        spBasic, "DataBits", [](P& p) { return DataBitsText(p.DataBits()); },
        [](P& p, V t) { p.SetDataBits(ParseDataBits(t)); }),
    Text(
        spBasic, "Parity", [](P& p) { return ParityText(p.Parity().Bits()); },
        [](P& p, V t) { p.Parity().SetBits(ParseParity(t)); }),
    Text(
        spBasic, "FlowControl", [](P& p) { return FlowControlText(p.FlowControl().FlowControl()); },
        [](P& p, V t) { p.FlowControl().SetFlowControl(ParseFlowControl(t)); }),
};

// Rows of three groups share this array. Selected checks each row's own group against StoredProps,
// so the array fixes only their order.
const TStoredSetting kOthersParityBuffer[] = {
    Text(
        spOthers, "EventChar", [](P& p) { return CharText(p.EventChar()); },
        [](P& p, V t) { p.SetEventChar(ParseCharText(t)); }),
    Text(
        spOthers, "DiscardNull", [](P& p) { return YesNoText(p.DiscardNull()); },
        [](P& p, V t) { p.SetDiscardNull(ParseYesNo(t)); }),
    Text(
        spParity, "Parity.Check", [](P& p) { return YesNoText(p.Parity().Check()); },
        [](P& p, V t) { p.Parity().SetCheck(ParseYesNo(t)); }),
    Text(
        spParity, "Parity.Replace", [](P& p) { return YesNoText(p.Parity().Replace()); },
        [](P& p, V t) { p.Parity().SetReplace(ParseYesNo(t)); }),
    Text(
        spParity, "Parity.ReplaceChar", [](P& p) { return CharText(p.Parity().ReplaceChar()); },
        [](P& p, V t) { p.Parity().SetReplaceChar(ParseCharText(t)); }),
    Number(
        spBuffer, "Buffer.OutputSize", [](P& p) { return p.Buffer().OutputSize(); },
        [](P& p, std::int32_t v) { p.Buffer().SetOutputSize(v); }),
    Number(
        spBuffer, "Buffer.InputSize", [](P& p) { return p.Buffer().InputSize(); },
        [](P& p, std::int32_t v) { p.Buffer().SetInputSize(v); }),
};

// All rows here are integers, so the INI store falls back to each current value and the registry
// store has no fallback.
const TStoredSetting kTimeouts[] = {
    Number(
        spTimeouts, "Timeouts.ReadInterval", [](P& p) { return p.Timeouts().ReadInterval(); },
        [](P& p, std::int32_t v) { p.Timeouts().SetReadInterval(v); }),
    Number(
        spTimeouts, "Timeouts.ReadTotalConstant",
        [](P& p) { return p.Timeouts().ReadTotalConstant(); },
        [](P& p, std::int32_t v) { p.Timeouts().SetReadTotalConstant(v); }),
    Number(
        spTimeouts, "Timeouts.ReadTotalMultiplier",
        [](P& p) { return p.Timeouts().ReadTotalMultiplier(); },
        [](P& p, std::int32_t v) { p.Timeouts().SetReadTotalMultiplier(v); }),
    Number(
        spTimeouts, "Timeouts.WriteTotalConstant",
        [](P& p) { return p.Timeouts().WriteTotalConstant(); },
        [](P& p, std::int32_t v) { p.Timeouts().SetWriteTotalConstant(v); }),
    Number(
        spTimeouts, "Timeouts.WriteTotalMultiplier",
        [](P& p) { return p.Timeouts().WriteTotalMultiplier(); },
        [](P& p, std::int32_t v) { p.Timeouts().SetWriteTotalMultiplier(v); }),
};

const TStoredSetting kFlowControl[] = {
    Text(
        spFlowControl, "FlowControl.ControlRTS",
        [](P& p) { return RTSControlText(p.FlowControl().ControlRTS()); },
        [](P& p, V t) { p.FlowControl().SetControlRTS(ParseRTSControl(t)); }),
    Text(
        spFlowControl, "FlowControl.ControlDTR",
        [](P& p) { return DTRControlText(p.FlowControl().ControlDTR()); },
        [](P& p, V t) { p.FlowControl().SetControlDTR(ParseDTRControl(t)); }),
    Text(
        spFlowControl, "FlowControl.DSRSensitivity",
        [](P& p) { return YesNoText(p.FlowControl().DSRSensitivity()); },
        [](P& p, V t) { p.FlowControl().SetDSRSensitivity(ParseYesNo(t)); }),
    Text(
        spFlowControl, "FlowControl.OutCTSFlow",
        [](P& p) { return YesNoText(p.FlowControl().OutCTSFlow()); },
        [](P& p, V t) { p.FlowControl().SetOutCTSFlow(ParseYesNo(t)); }),
    Text(
        spFlowControl, "FlowControl.OutDSRFlow",
        [](P& p) { return YesNoText(p.FlowControl().OutDSRFlow()); },
        [](P& p, V t) { p.FlowControl().SetOutDSRFlow(ParseYesNo(t)); }),
    Text(
        spFlowControl, "FlowControl.TxContinueOnXoff",
        [](P& p) { return YesNoText(p.FlowControl().TxContinueOnXoff()); },
        [](P& p, V t) { p.FlowControl().SetTxContinueOnXoff(ParseYesNo(t)); }),
    Text(
        spFlowControl, "FlowControl.XonXoffIn",
        [](P& p) { return YesNoText(p.FlowControl().XonXoffIn()); },
        [](P& p, V t) { p.FlowControl().SetXonXoffIn(ParseYesNo(t)); }),
    Text(
        spFlowControl, "FlowControl.XonXoffOut",
        [](P& p) { return YesNoText(p.FlowControl().XonXoffOut()); },
        [](P& p, V t) { p.FlowControl().SetXonXoffOut(ParseYesNo(t)); }),
    Text(
        spFlowControl, "FlowControl.XoffChar",
        [](P& p) { return CharText(p.FlowControl().XoffChar()); },
        [](P& p, V t) { p.FlowControl().SetXoffChar(ParseCharText(t)); }),
    Text(
        spFlowControl, "FlowControl.XonChar",
        [](P& p) { return CharText(p.FlowControl().XonChar()); },
        [](P& p, V t) { p.FlowControl().SetXonChar(ParseCharText(t)); }),
};

// The arrays are copied in this sequence. Reordering them changes the key order written to a store
// and the order in which setters run on load.
std::vector<TStoredSetting> AllRows() {
    std::vector<TStoredSetting> rows;
    for (auto part : {std::span<const TStoredSetting>(kBasic),
                      std::span<const TStoredSetting>(kOthersParityBuffer),
                      std::span<const TStoredSetting>(kTimeouts),
                      std::span<const TStoredSetting>(kFlowControl)})
        rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

}  // namespace

std::span<const TStoredSetting> StoredSettings() {
    // This function-local static is built once, on the first call. The returned span points into
    // it and stays valid for the rest of the program.
    static const std::vector<TStoredSetting> rows = AllRows();
    return rows;
}
