#pragma once
// TComDataPacket: cuts the bytes a port receives into packets. A packet begins at a start
// string and ends at a stop string, after a fixed number of characters, or where the
// application's handlers say. Every packet goes to OnPacket; text outside packets, and text
// dropped when the buffer overflows, goes to OnDiscard.
//
// Texts are byte strings: any byte value, NUL included, with no code-page conversion. The
// framer takes no lock; it runs on whichever thread runs the port's receive path.
//
// Received bytes are cut where they lie, in the port's block; only what is left unfinished at
// the end of an arrival is kept. Behind such a tail, the next arrival gives it just the bytes
// that decide it (up to the end of the first start or stop string, or of a fixed size), and
// the rest is cut where it lies again. With "<" and ">", the arrival "ab<12>c<3" reports "ab",
// then "12" and "c" as they lie and keeps "<3"; the next one, "4><5>", gives "4>" to the tail
// (the packet "34") and cuts "<5>" where it lies.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "serial/com_link.h"
#include "serial/component.h"

class TCustomComPort;

// Sender is always the framer.
using TComStrEvent = std::function<void(TComponent* sender, const std::string& str)>;
// Pos is 1-based and comes in as -1; leaving it at -1 lets the framer's own search run.
using TCustPacketEvent =
    std::function<void(TComponent* sender, const std::string& str, std::int32_t& pos)>;

class TComDataPacket : public TComponent {
  public:
    explicit TComDataPacket(TComponent* owner = nullptr);
    ~TComDataPacket() override;

    // The attached port; not owned. Attaching registers PacketLink with the port.
    TCustomComPort* ComPort() const { return comPort_; }
    void SetComPort(TCustomComPort* port);

    // Changing any of these four drops the pending text (through ResetBuffer), except while
    // loading: a packet half-cut by the old rules cannot be finished by the new ones.
    bool CaseInsensitive() const { return caseInsensitive_; }
    void SetCaseInsensitive(bool value);
    std::int32_t Size() const { return size_; }
    void SetSize(std::int32_t value);
    const std::string& StartString() const { return startString_; }
    void SetStartString(const std::string& value);
    const std::string& StopString() const { return stopString_; }
    void SetStopString(const std::string& value);

    // Stored as they are; they take effect on the next arrival.
    bool IncludeStrings() const { return includeStrings_; }
    void SetIncludeStrings(bool value) { includeStrings_ = value; }
    std::int32_t MaxBufferSize() const { return maxBufferSize_; }
    void SetMaxBufferSize(std::int32_t value) { maxBufferSize_ = value; }

    TComStrEvent OnPacket;
    TComStrEvent OnDiscard;
    TCustPacketEvent OnCustomStart;
    TCustPacketEvent OnCustomStop;

    // Sends any pending text to OnDiscard and leaves the packet.
    void ResetBuffer();

    // The link handler: the port's receive path calls it with the bytes just read.
    void DataArrived(TComponent* sender, const char* buffer, std::int32_t count);

    bool InsidePacket() const { return insidePacket_; }
    // Everything received and not cut yet.
    std::string PendingText() const;
    TComLink* PacketLink() const { return packetLink_.get(); }

  protected:
    void Notification(TComponent* component, TOperation operation) override;

    // Reports every complete packet in the pending text, then applies the size limit.
    virtual void ScanBuffer();
    virtual void FireDiscard(const std::string& str);
    virtual void FirePacket(const std::string& str);
    // These two get the whole pending text, often much longer than a packet; they hand the
    // handler a copy only when one is set.
    virtual void FireCustomStart(std::string_view str, std::int32_t& pos);
    virtual void FireCustomStop(std::string_view str, std::int32_t& pos);

    // Cuts the arriving text, then applies the size limit; what stays unfinished is kept.
    void AppendData(std::string_view text);
    void FindStart();
    void EnterPacketAt(std::size_t pos);
    void FindStop();
    void EmitPacket(std::size_t length);
    void StripDelimiters(std::string& text) const;

  private:
    bool HasStopCondition() const;
    void ScanPackets();
    void CheckOverflow();
    // Position of the first occurrence of `needle` in `text`, ASCII letter case ignored when
    // CaseInsensitive is set; npos when absent or when `needle` is empty.
    std::size_t Find(std::string_view text, std::string_view needle) const;
    void SettingChanged();

    // The text being cut: pending_ from head_ on, or, while an arrival is cut where it lies,
    // the part of it not cut yet (arrival_; pending_ is empty meanwhile). Taking text off its
    // front only moves head_ or the view, so an arrival that holds many packets is cut in linear
    // time; pending_ is compacted once per scan.
    std::string_view Pending() const {
        return !arrival_.empty() ? arrival_ : std::string_view(pending_).substr(head_);
    }
    std::string TakePending(std::size_t count);
    void CompactPending();
    void ClearPending();
    // Cuts the text being cut until no rule can decide more, then brings in more of incoming_.
    void CutText();
    // Brings arriving bytes into the text being cut: with nothing pending, all of them, cut
    // where they lie; behind a pending tail, as many as SeamLength says.
    void TakeIncoming();
    // How many arriving bytes a pending tail needs before the rules can decide it: up to the
    // end of the first start string (outside a packet) or stop string (inside one) they
    // complete, or what a fixed size still lacks; all of them where a handler of the
    // application decides, since it sees the whole text. At least one.
    std::size_t SeamLength(std::string_view incoming) const;
    // Keeps what is not cut yet (the rest of an arrival cut where it lies, the bytes not
    // brought in yet) in pending_: at the end of a scan, and before anything that needs the
    // whole text there (a nested arrival, a reset).
    void KeepRest();

    std::unique_ptr<TComLink> packetLink_;
    TCustomComPort* comPort_ = nullptr;
    std::string startString_;
    std::string stopString_;
    std::int32_t maxBufferSize_ = 1024;
    std::int32_t size_ = 0;
    bool includeStrings_ = false;
    bool caseInsensitive_ = false;
    bool insidePacket_ = false;
    std::string pending_;
    std::size_t head_ = 0;
    std::string_view arrival_;   // the rest of an arrival cut where it lies
    std::string_view incoming_;  // arrived bytes not brought into the text being cut yet
};
