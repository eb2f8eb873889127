/*
 * Implements the four settings groups: setters that store a changed value and notify the owner,
 * same-class assignment, and Store methods that write the values into a DCB or COMMTIMEOUTS. Each
 * setter goes through a private Set that returns early on an equal value, so the owner hears only
 * of real changes, while Assign copies without telling anyone. The flow-control and parity Store
 * calls start from the DCB's current flags and add bits, so the caller decides which block they
 * start from.
 */
#include "serial/com_groups.h"

#include "text/convert_error.h"

// Each group's own Assign handles a source of its class and falls through to here for any other,
// so this base version always throws.
void TPersistent::Assign(const TPersistent& source) {
    throw EConvertError(std::string("Cannot assign a ") + source.ClassName() + " to a " +
                        ClassName());
}

// Copies every field of a group of the same class, without setters and without re-applying.
#define ASSIGN_SAME_CLASS(Type)                                \
    void Type::Assign(const TPersistent& source) {             \
        if (auto* same = dynamic_cast<const Type*>(&source)) { \
            TComGroupOwner* owner = owner_;                    \
            *this = *same;                                     \
            owner_ = owner;                                    \
            return;                                            \
        }                                                      \
        TPersistent::Assign(source);                           \
    }
// The copy assignment also copies owner_, so it is saved and put back; otherwise this group would
// report later changes to the source's owner.
ASSIGN_SAME_CLASS(TComTimeouts)
ASSIGN_SAME_CLASS(TComFlowControl)
ASSIGN_SAME_CLASS(TComParity)
ASSIGN_SAME_CLASS(TComBuffer)
#undef ASSIGN_SAME_CLASS

void TComTimeouts::Set(std::int32_t& field, std::int32_t value) {
    if (field == value) return;
    field = value;
    if (owner_) owner_->GroupChanged(*this);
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

// Each field goes through OsTimeout, so the defaults give a read interval of MAXDWORD and write
// timeouts of 100 per byte plus a constant 1000.
void TComTimeouts::Store(COMMTIMEOUTS& t) const {
    t.ReadIntervalTimeout = OsTimeout(readInterval_);
    t.ReadTotalTimeoutMultiplier = OsTimeout(readTotalMultiplier_);
    t.ReadTotalTimeoutConstant = OsTimeout(readTotalConstant_);
    t.WriteTotalTimeoutMultiplier = OsTimeout(writeTotalMultiplier_);
    t.WriteTotalTimeoutConstant = OsTimeout(writeTotalConstant_);
}

template <typename T>
void TComFlowControl::Set(T& field, T value) {
    if (field == value) return;
    field = value;
    Reapply();
}
void TComFlowControl::Reapply() {
    if (owner_) owner_->GroupChanged(*this);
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

void TComFlowControl::Store(DCB& dcb) const {
    DWORD flags = DcbFlags(dcb);
    if (outCTSFlow_) flags |= DCB_OUTX_CTS_FLOW;
    if (outDSRFlow_) flags |= DCB_OUTX_DSR_FLOW;
    flags |= DTRControlFlags(controlDTR_);
    if (dsrSensitivity_) flags |= DCB_DSR_SENSITIVITY;
    if (txContinueOnXoff_) flags |= DCB_TX_CONTINUE_ON_XOFF;
    if (xonXoffOut_) flags |= DCB_OUTX;
    if (xonXoffIn_) flags |= DCB_INX;
    flags |= RTSControlFlags(controlRTS_);
    SetDcbFlags(dcb, flags);
    dcb.XonChar = xonChar_;
    dcb.XoffChar = xoffChar_;
}

// Only the RTS mode, CTS output flow and both XON/XOFF directions decide the summary; DSR and DTR
// settings play no part. For example, rtsHandshake with CTS flow and XonXoffIn set gives fcCustom.
TFlowControl TComFlowControl::FlowControl() const {
    if (controlRTS_ == rtsHandshake && outCTSFlow_ && !xonXoffIn_ && !xonXoffOut_)
        return fcHardware;
    if (controlRTS_ == rtsDisable && !outCTSFlow_ && xonXoffIn_ && xonXoffOut_) return fcSoftware;
    if (controlRTS_ == rtsDisable && !outCTSFlow_ && !xonXoffIn_ && !xonXoffOut_) return fcNone;
    return fcCustom;
}

// Fields are written directly rather than through Set, so the owner hears once instead of once per
// field; fcCustom changes nothing but still re-applies.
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
    if (owner_) owner_->GroupChanged(*this);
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

void TComParity::Store(DCB& dcb) const {
    // Replace counts only with Check: with Check off, ErrorChar is written as 0 and DCB_ERROR_CHAR
    // is not added.
    const bool replace = check_ && replace_;
    DWORD flags = DcbFlags(dcb);
    if (check_) flags |= DCB_PARITY;
    if (replace) flags |= DCB_ERROR_CHAR;
    SetDcbFlags(dcb, flags);
    dcb.Parity = ParityValue(bits_);
    dcb.ErrorChar = replace ? replaceChar_ : 0;
}

void TComBuffer::Set(std::int32_t& field, std::int32_t value) {
    if (field == value) return;
    field = value;
    // The comparison runs before rounding, so setting 1025 over a stored 1024 still notifies the
    // owner although the value stays 1024; zero and negative sizes are kept as given.
    if (field > 0 && field % 2 == 1) --field;
    if (owner_) owner_->GroupChanged(*this);
}
void TComBuffer::SetInputSize(std::int32_t v) {
    Set(inputSize_, v);
}
void TComBuffer::SetOutputSize(std::int32_t v) {
    Set(outputSize_, v);
}

void TComBuffer::Store(DCB& dcb) const {
    // The default input size of 1024 gives an XonLim and an XoffLim of 256 each.
    dcb.XonLim = dcb.XoffLim = static_cast<WORD>(inputSize_ / 4);
}
