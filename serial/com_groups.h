#pragma once
// The four settings groups every port owns. Each writes itself into the record the system takes
// (the device control block, the timeouts record), so its owner never reads its fields one by
// one; a setter that changes a value tells the owner, which re-applies the group to an open
// device. For example, parity checked with '?' for bad bytes stores DCB_PARITY |
// DCB_ERROR_CHAR, the parity code and ErrorChar '?' into a DCB.

#include <cstdint>

#include "platform/comm.h"
#include "serial/com_types.h"

class TPersistent;

// Who owns settings groups and hears when a value of one of them changes.
class TComGroupOwner {
  public:
    virtual void GroupChanged(TPersistent& group) = 0;

  protected:
    ~TComGroupOwner() = default;
};

// The base of the settings groups: whole-object assignment between groups of one class.
class TPersistent {
  public:
    virtual ~TPersistent() = default;
    // Copies `source` into this object; a source of another class fails with EConvertError
    // "Cannot assign a <source class> to a <this class>".
    virtual void Assign(const TPersistent& source);
    virtual const char* ClassName() const = 0;
};

class TComTimeouts : public TPersistent {
  public:
    void Assign(const TPersistent& source) override;
    const char* ClassName() const override { return "TComTimeouts"; }
    TComGroupOwner* Owner() const { return owner_; }
    void SetOwner(TComGroupOwner* owner) { owner_ = owner; }

    std::int32_t ReadInterval() const { return readInterval_; }
    std::int32_t ReadTotalMultiplier() const { return readTotalMultiplier_; }
    std::int32_t ReadTotalConstant() const { return readTotalConstant_; }
    std::int32_t WriteTotalMultiplier() const { return writeTotalMultiplier_; }
    std::int32_t WriteTotalConstant() const { return writeTotalConstant_; }
    void SetReadInterval(std::int32_t value);
    void SetReadTotalMultiplier(std::int32_t value);
    void SetReadTotalConstant(std::int32_t value);
    void SetWriteTotalMultiplier(std::int32_t value);
    void SetWriteTotalConstant(std::int32_t value);
    // All five, a negative value (no timeout) as MAXDWORD.
    void Store(COMMTIMEOUTS& timeouts) const;

  private:
    void Set(std::int32_t& field, std::int32_t value);
    TComGroupOwner* owner_ = nullptr;
    std::int32_t readInterval_ = -1;
    std::int32_t readTotalMultiplier_ = 0;
    std::int32_t readTotalConstant_ = 0;
    std::int32_t writeTotalMultiplier_ = 100;
    std::int32_t writeTotalConstant_ = 1000;
};

class TComFlowControl : public TPersistent {
  public:
    void Assign(const TPersistent& source) override;
    const char* ClassName() const override { return "TComFlowControl"; }
    TComGroupOwner* Owner() const { return owner_; }
    void SetOwner(TComGroupOwner* owner) { owner_ = owner; }

    bool OutCTSFlow() const { return outCTSFlow_; }
    bool OutDSRFlow() const { return outDSRFlow_; }
    TDTRFlowControl ControlDTR() const { return controlDTR_; }
    TRTSFlowControl ControlRTS() const { return controlRTS_; }
    bool XonXoffOut() const { return xonXoffOut_; }
    bool XonXoffIn() const { return xonXoffIn_; }
    bool DSRSensitivity() const { return dsrSensitivity_; }
    bool TxContinueOnXoff() const { return txContinueOnXoff_; }
    char XonChar() const { return xonChar_; }
    char XoffChar() const { return xoffChar_; }
    void SetOutCTSFlow(bool value);
    void SetOutDSRFlow(bool value);
    void SetControlDTR(TDTRFlowControl value);
    void SetControlRTS(TRTSFlowControl value);
    void SetXonXoffOut(bool value);
    void SetXonXoffIn(bool value);
    void SetDSRSensitivity(bool value);
    void SetTxContinueOnXoff(bool value);
    void SetXonChar(char value);
    void SetXoffChar(char value);

    // The summary of RTS, CTS and XON/XOFF settings. Writing it always re-applies, even when
    // nothing changed.
    TFlowControl FlowControl() const;
    void SetFlowControl(TFlowControl value);

    // The flow flags, the DTR and RTS modes and the XON/XOFF characters; other flags stay.
    void Store(DCB& dcb) const;

  private:
    template <typename T>
    void Set(T& field, T value);
    void Reapply();
    TComGroupOwner* owner_ = nullptr;
    bool outCTSFlow_ = false;
    bool outDSRFlow_ = false;
    TDTRFlowControl controlDTR_ = dtrDisable;
    TRTSFlowControl controlRTS_ = rtsDisable;
    bool xonXoffOut_ = false;
    bool xonXoffIn_ = false;
    bool dsrSensitivity_ = false;
    bool txContinueOnXoff_ = false;
    char xonChar_ = 17;
    char xoffChar_ = 19;
};

class TComParity : public TPersistent {
  public:
    void Assign(const TPersistent& source) override;
    const char* ClassName() const override { return "TComParity"; }
    TComGroupOwner* Owner() const { return owner_; }
    void SetOwner(TComGroupOwner* owner) { owner_ = owner; }

    TParityBits Bits() const { return bits_; }
    bool Check() const { return check_; }
    bool Replace() const { return replace_; }
    char ReplaceChar() const { return replaceChar_; }
    void SetBits(TParityBits value);
    void SetCheck(bool value);
    void SetReplace(bool value);
    void SetReplaceChar(char value);

    // The parity code, and with Check the parity flag and, with Replace, the error character;
    // other flags stay.
    void Store(DCB& dcb) const;

  private:
    template <typename T>
    void Set(T& field, T value);
    TComGroupOwner* owner_ = nullptr;
    TParityBits bits_ = prNone;
    bool check_ = false;
    bool replace_ = false;
    char replaceChar_ = 0;
};

class TComBuffer : public TPersistent {
  public:
    void Assign(const TPersistent& source) override;
    const char* ClassName() const override { return "TComBuffer"; }
    TComGroupOwner* Owner() const { return owner_; }
    void SetOwner(TComGroupOwner* owner) { owner_ = owner; }

    std::int32_t InputSize() const { return inputSize_; }
    std::int32_t OutputSize() const { return outputSize_; }
    // An odd positive size is stored one less: the OS queues want even sizes.
    void SetInputSize(std::int32_t value);
    void SetOutputSize(std::int32_t value);

    // The limits of input flow control: a quarter of the input queue each.
    void Store(DCB& dcb) const;

  private:
    void Set(std::int32_t& field, std::int32_t value);
    TComGroupOwner* owner_ = nullptr;
    std::int32_t inputSize_ = 1024;
    std::int32_t outputSize_ = 1024;
};
