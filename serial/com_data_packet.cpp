#include "serial/com_data_packet.h"

#include <algorithm>
#include <utility>

#include "serial/com_port.h"
#include "text/ascii.h"

TComDataPacket::TComDataPacket(TComponent* owner)
    : TComponent(owner), packetLink_(std::make_unique<TComLink>()) {
    packetLink_->RxBytesHandler = [this](TComponent* sender, const char* buffer,
                                         std::int32_t count) {
        DataArrived(sender, buffer, count);
    };
}

TComDataPacket::~TComDataPacket() {
    SetComPort(nullptr);
}

// ---- port ----------------------------------------------------------------------------------

void TComDataPacket::SetComPort(TCustomComPort* port) {
    if (port == comPort_) return;
    if (comPort_) comPort_->DetachLink(packetLink_.get());
    comPort_ = port;
    if (port) {
        port->FreeNotification(this);
        port->AttachLink(packetLink_.get());
    }
}

void TComDataPacket::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // The port tells us from its base destructor, when its link list is already gone, so the
    // reference is only dropped here; detaching would call into a half-destroyed object.
    if (operation == opRemove && comPort_ && component == static_cast<TComponent*>(comPort_))
        comPort_ = nullptr;
}

// ---- settings ------------------------------------------------------------------------------

void TComDataPacket::SettingChanged() {
    if (!Loading()) ResetBuffer();
}

void TComDataPacket::SetCaseInsensitive(bool value) {
    if (value == caseInsensitive_) return;
    caseInsensitive_ = value;
    SettingChanged();
}

void TComDataPacket::SetSize(std::int32_t value) {
    if (value == size_) return;
    size_ = value;
    SettingChanged();
}

void TComDataPacket::SetStartString(const std::string& value) {
    if (value == startString_) return;
    startString_ = value;
    SettingChanged();
}

void TComDataPacket::SetStopString(const std::string& value) {
    if (value == stopString_) return;
    stopString_ = value;
    SettingChanged();
}

// ---- handlers ------------------------------------------------------------------------------

void TComDataPacket::FireDiscard(const std::string& str) {
    if (OnDiscard) OnDiscard(this, str);
}

void TComDataPacket::FirePacket(const std::string& str) {
    if (OnPacket) OnPacket(this, str);
}

void TComDataPacket::FireCustomStart(std::string_view str, std::int32_t& pos) {
    if (OnCustomStart) OnCustomStart(this, std::string(str), pos);
}

void TComDataPacket::FireCustomStop(std::string_view str, std::int32_t& pos) {
    if (OnCustomStop) OnCustomStop(this, std::string(str), pos);
}

// ---- pending text --------------------------------------------------------------------------

std::string TComDataPacket::PendingText() const {
    std::string text(Pending());
    text.append(incoming_);
    return text;
}

std::string TComDataPacket::TakePending(std::size_t count) {
    std::string taken(Pending().substr(0, count));
    if (!arrival_.empty())
        arrival_.remove_prefix(taken.size());
    else
        head_ += taken.size();
    return taken;
}

void TComDataPacket::CompactPending() {
    pending_.erase(0, head_);
    head_ = 0;
}

void TComDataPacket::ClearPending() {
    pending_.clear();
    head_ = 0;
    arrival_ = {};
    insidePacket_ = false;
}

void TComDataPacket::KeepRest() {
    if (!arrival_.empty()) {
        pending_.assign(arrival_);
        head_ = 0;
        arrival_ = {};
    }
    pending_.append(incoming_);
    incoming_ = {};
}

void TComDataPacket::ResetBuffer() {
    KeepRest();
    if (Pending().empty()) return;
    const std::string text(Pending());
    // The text is dropped even when the handler raises, or it would be reported again.
    try {
        FireDiscard(text);
    } catch (...) {
        ClearPending();
        throw;
    }
    ClearPending();
}

// ---- receiving -----------------------------------------------------------------------------

void TComDataPacket::DataArrived(TComponent* sender, const char* buffer, std::int32_t count) {
    (void)sender;
    if (count <= 0 || !buffer) {
        AppendData(std::string_view());
        return;
    }
    AppendData(std::string_view(buffer, static_cast<std::size_t>(count)));
}

bool TComDataPacket::HasStopCondition() const {
    return size_ > 0 || !stopString_.empty() || static_cast<bool>(OnCustomStop);
}

void TComDataPacket::AppendData(std::string_view text) {
    // Without any way to end a packet, every chunk is a packet of its own, exactly as read.
    if (!HasStopCondition()) {
        FirePacket(std::string(text));
        return;
    }
    // An arrival while another one is being cut (its handler served the message queue) goes
    // behind all the text not cut yet.
    KeepRest();
    incoming_ = text;
    ScanBuffer();
}

void TComDataPacket::ScanBuffer() {
    // The size limit applies however the scan ends, also when a handler raised.
    try {
        ScanPackets();
    } catch (...) {
        CheckOverflow();
        throw;
    }
    CheckOverflow();
}

// Cutting a prefix of the text and then the rest reports what cutting it whole does: each rule
// finds the first start or stop, or counts a size, from the front, and nothing is reported
// before it is decided. So the arrival is taken in piece by piece, as pending_ needs it.
void TComDataPacket::ScanPackets() {
    for (;;) {
        TakeIncoming();
        CutText();
        if (incoming_.empty()) return;
    }
}

// Every complete packet is reported before the cut returns. A loop rather than a rescan
// that calls itself per packet: one arrival may hold thousands of packets.
void TComDataPacket::CutText() {
    for (;;) {
        if (!insidePacket_) FindStart();
        if (!insidePacket_) return;
        FindStop();
        if (insidePacket_) return;
    }
}

void TComDataPacket::TakeIncoming() {
    if (incoming_.empty()) return;
    if (!arrival_.empty()) KeepRest();
    if (Pending().empty()) {
        pending_.clear();
        head_ = 0;
        arrival_ = std::exchange(incoming_, std::string_view());
        return;
    }
    const std::size_t take = SeamLength(incoming_);
    pending_.append(incoming_.substr(0, take));
    incoming_.remove_prefix(take);
}

std::size_t TComDataPacket::SeamLength(std::string_view incoming) const {
    if (OnCustomStart || OnCustomStop) return incoming.size();
    const std::string_view text = Pending();
    if (insidePacket_ && size_ > 0) {
        // A fixed size wins over a stop string found before it once the text is that long:
        // the tail takes exactly what it lacks, and is decided as the whole text would be.
        const auto size = static_cast<std::size_t>(size_);
        return text.size() < size ? std::min(incoming.size(), size - text.size()) : incoming.size();
    }
    // Outside a packet, one that starts in these bytes may end by its size or by a stop string
    // found before it, and which wins depends on how much text there is: all of it, then.
    if (size_ > 0 && !stopString_.empty()) return incoming.size();
    const std::string& awaited = insidePacket_ ? stopString_ : startString_;
    if (awaited.empty()) return incoming.size();
    // One that begins in the tail ends within the first awaited.size() - 1 bytes arriving.
    const std::size_t back = std::min(awaited.size() - 1, text.size());
    std::string seam(text.substr(text.size() - back));
    seam.append(incoming.substr(0, awaited.size() - 1));
    std::size_t end = std::string_view::npos;
    if (const std::size_t at = Find(seam, awaited); at != std::string_view::npos)
        end = at + awaited.size() - back;
    else if (const std::size_t in = Find(incoming, awaited); in != std::string_view::npos)
        end = in + awaited.size();
    return std::min(incoming.size(), end);
}

void TComDataPacket::CheckOverflow() {
    KeepRest();
    CompactPending();
    if (maxBufferSize_ > 0 && pending_.size() >= static_cast<std::size_t>(maxBufferSize_))
        ResetBuffer();
}

std::size_t TComDataPacket::Find(std::string_view text, std::string_view needle) const {
    if (needle.empty()) return std::string_view::npos;
    if (!caseInsensitive_) return text.find(needle);
    auto it = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                          [](char a, char b) { return UpperAscii(a) == UpperAscii(b); });
    return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

void TComDataPacket::FindStart() {
    std::int32_t pos = -1;
    FireCustomStart(Pending(), pos);
    if (pos > 0) {
        EnterPacketAt(static_cast<std::size_t>(pos));
        return;
    }
    if (pos != -1) return;  // the handler says there is no start yet
    if (startString_.empty()) {
        insidePacket_ = true;
        return;
    }
    // No start yet: the text stays, since the next bytes may complete a start string.
    const std::size_t at = Find(Pending(), startString_);
    if (at != std::string_view::npos) EnterPacketAt(at + 1);
}

void TComDataPacket::EnterPacketAt(std::size_t pos) {
    insidePacket_ = true;
    if (pos > 1) FireDiscard(TakePending(pos - 1));
}

void TComDataPacket::FindStop() {
    std::int32_t pos = -1;
    FireCustomStop(Pending(), pos);
    std::size_t length = 0;
    if (pos > 0) {
        // An end in text that holds nothing yet would be an empty packet, found again at
        // once and forever; it waits for bytes instead.
        if (Pending().empty()) return;
        length = static_cast<std::size_t>(pos);
    } else if (pos != -1) {
        return;
    } else if (size_ > 0 && Pending().size() >= static_cast<std::size_t>(size_)) {
        length = static_cast<std::size_t>(size_);  // a fixed size wins over a stop string
    } else {
        // The stop is looked for after the start string, so that equal start and stop
        // strings work.
        const std::size_t skip = std::min(startString_.size(), Pending().size());
        const std::size_t q = Find(Pending().substr(skip), stopString_);
        if (q == std::string_view::npos) return;
        length = skip + q + stopString_.size();
    }
    insidePacket_ = false;
    EmitPacket(length);
}

void TComDataPacket::EmitPacket(std::size_t length) {
    std::string packet = TakePending(length);
    StripDelimiters(packet);
    FirePacket(packet);
}

void TComDataPacket::StripDelimiters(std::string& text) const {
    if (includeStrings_) return;
    if (!startString_.empty() && Find(text, startString_) == 0) text.erase(0, startString_.size());
    if (stopString_.empty()) return;
    // Only a stop string that first occurs at the very end is taken off; one that also
    // occurs earlier belongs to the packet's content.
    const std::size_t q = Find(text, stopString_);
    if (q != std::string::npos && q + stopString_.size() == text.size()) text.resize(q);
}
