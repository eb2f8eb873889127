#include "serial/com_groups.h"

#include "serial/com_port.h"
#include "text/convert_error.h"

void TPersistent::Assign(const TPersistent& source) {
    throw EConvertError(std::string("Cannot assign a ") + source.ClassName() + " to a " +
                        ClassName());
}

// Copies every field of a group of the same class, without setters and without re-applying.
#define ASSIGN_SAME_CLASS(Type)                                \
    void Type::Assign(const TPersistent& source) {             \
        if (auto* same = dynamic_cast<const Type*>(&source)) { \
            TCustomComPort* port = port_;                      \
            *this = *same;                                     \
            port_ = port;                                      \
            return;                                            \
        }                                                      \
        TPersistent::Assign(source);                           \
    }
ASSIGN_SAME_CLASS(TComTimeouts)
ASSIGN_SAME_CLASS(TComFlowControl)
ASSIGN_SAME_CLASS(TComParity)
ASSIGN_SAME_CLASS(TComBuffer)
#undef ASSIGN_SAME_CLASS

void TComTimeouts::Set(std::int32_t& field, std::int32_t value) {
    if (field == value) return;
    field = value;
    if (port_) port_->ApplyTimeoutSettings();
}
void TComTimeouts::SetReadInterval(std::int32_t v) {
    Set(readInterval_, v);
}
void TComTimeouts::SetReadTotalMultiplier(std::int32_t v) {
    Set(readTotalMultiplier_, v);
}
void TComTimeouts::SetReadTotalConstant(std::int32_t v) {
    Set(readTotalConstant_, v);
}
void TComTimeouts::SetWriteTotalMultiplier(std::int32_t v) {
    Set(writeTotalMultiplier_, v);
}
void TComTimeouts::SetWriteTotalConstant(std::int32_t v) {
    Set(writeTotalConstant_, v);
}

template <typename T>
void TComFlowControl::Set(T& field, T value) {
    if (field == value) return;
    field = value;
    Reapply();
}
void TComFlowControl::Reapply() {
    if (port_) port_->ApplyLineSettings();
}
void TComFlowControl::SetOutCTSFlow(bool v) {
    Set(outCTSFlow_, v);
}
void TComFlowControl::SetOutDSRFlow(bool v) {
    Set(outDSRFlow_, v);
}
void TComFlowControl::SetControlDTR(TDTRFlowControl v) {
    Set(controlDTR_, v);
}
void TComFlowControl::SetControlRTS(TRTSFlowControl v) {
    Set(controlRTS_, v);
}
void TComFlowControl::SetXonXoffOut(bool v) {
    Set(xonXoffOut_, v);
}
void TComFlowControl::SetXonXoffIn(bool v) {
    Set(xonXoffIn_, v);
}
void TComFlowControl::SetDSRSensitivity(bool v) {
    Set(dsrSensitivity_, v);
}
void TComFlowControl::SetTxContinueOnXoff(bool v) {
    Set(txContinueOnXoff_, v);
}
void TComFlowControl::SetXonChar(char v) {
    Set(xonChar_, v);
}
void TComFlowControl::SetXoffChar(char v) {
    Set(xoffChar_, v);
}

TFlowControl TComFlowControl::FlowControl() const {
    if (controlRTS_ == rtsHandshake && outCTSFlow_ && !xonXoffIn_ && !xonXoffOut_)
        return fcHardware;
    if (controlRTS_ == rtsDisable && !outCTSFlow_ && xonXoffIn_ && xonXoffOut_) return fcSoftware;
    if (controlRTS_ == rtsDisable && !outCTSFlow_ && !xonXoffIn_ && !xonXoffOut_) return fcNone;
    return fcCustom;
}

void TComFlowControl::SetFlowControl(TFlowControl value) {
    if (value != fcCustom) {
        controlRTS_ = rtsDisable;
        outCTSFlow_ = xonXoffIn_ = xonXoffOut_ = false;
        if (value == fcHardware) {
            controlRTS_ = rtsHandshake;
            outCTSFlow_ = true;
        } else if (value == fcSoftware) {
            xonXoffIn_ = xonXoffOut_ = true;
        }
    }
    Reapply();
}

template <typename T>
void TComParity::Set(T& field, T value) {
    if (field == value) return;
    field = value;
    if (port_) port_->ApplyLineSettings();
}
void TComParity::SetBits(TParityBits v) {
    Set(bits_, v);
}
void TComParity::SetCheck(bool v) {
    Set(check_, v);
}
void TComParity::SetReplace(bool v) {
    Set(replace_, v);
}
void TComParity::SetReplaceChar(char v) {
    Set(replaceChar_, v);
}

void TComBuffer::Set(std::int32_t& field, std::int32_t value) {
    if (field == value) return;
    field = value;
    if (field > 0 && field % 2 == 1) --field;
    if (port_) port_->ApplyBufferSizes();
}
void TComBuffer::SetInputSize(std::int32_t v) {
    Set(inputSize_, v);
}
void TComBuffer::SetOutputSize(std::int32_t v) {
    Set(outputSize_, v);
}
