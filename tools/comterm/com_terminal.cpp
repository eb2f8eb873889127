#include "tools/comterm/com_terminal.h"

#include <QTimer>
#include <algorithm>
#include <stdexcept>

#include "tools/comterm/port_settings_file.h"

namespace {

const char* const kErrorNames[] = {"ceFrame", "ceRxParity", "ceOverrun", "ceBreak",
                                   "ceIO",    "ceMode",     "ceRxOver",  "ceTxFull"};

void ApplySpeed(TComPort& port, std::int32_t baud) {
    const TBaudRate rate = ParseBaudRate(std::to_string(baud));
    if (static_cast<std::int64_t>(BaudRateValue(rate)) == baud) {
        port.SetBaudRate(rate);
        return;
    }
    // Any other speed goes to the device as it is.
    port.SetCustomBaudRate(baud);
    port.SetBaudRate(brCustom);
}

std::int32_t LineSpeed(const TComPort& port) {
    return port.BaudRate() == brCustom ? port.CustomBaudRate()
                                       : static_cast<std::int32_t>(BaudRateValue(port.BaudRate()));
}

}  // namespace

std::string LineErrorsText(TComErrors errors) {
    std::string text = "line error:";
    for (int e = ceFrame; e <= ceTxFull; ++e) {
        if (errors.Contains(static_cast<TComError>(e))) text += std::string(" ") + kErrorNames[e];
    }
    return text;
}

std::string SignalText(const char* line, bool on) {
    return std::string(line) + (on ? " on" : " off");
}

ComTerminal::ComTerminal(const ComtermOptions& options, std::FILE* out) : out_(out) {
    ConfigurePort(options);
    baud_ = LineSpeed(port_);
    framer_.SetStartString(options.start);
    framer_.SetStopString(options.stop);
    framer_.OnPacket = [this](TComponent*, const std::string& packet) { PrintLine(packet); };
    framer_.SetComPort(&port_);
    WireEvents();
}

ComTerminal::~ComTerminal() {
    // Closing reports every modem line as off; that is not news from the line, so it is not
    // printed.
    port_.OnCTSChange = nullptr;
    port_.OnDSRChange = nullptr;
    port_.OnRLSDChange = nullptr;
    try {
        port_.ClosePort();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "comterm: %s\n", e.what());
    }
}

// The defaults first, then the settings file, then what the command line names itself.
void ComTerminal::ConfigurePort(const ComtermOptions& options) {
    port_.SetPort(options.port);
    ApplySpeed(port_, options.baud);
    if (!options.ini.empty()) {
        LoadPortSettings(port_, options.ini, options.section);
        if (!options.port.empty()) port_.SetPort(options.port);
        if (options.baudGiven) ApplySpeed(port_, options.baud);
        if (port_.Port().empty())
            throw std::runtime_error("no port given, and [" + options.section + "] in " +
                                     options.ini + " names none");
    }
    if (!options.saveIni.empty()) SavePortSettings(port_, options.saveIni, options.section);
}

void ComTerminal::WireEvents() {
    port_.OnError = [this](TComponent*, TComErrors errors) { PrintEvent(LineErrorsText(errors)); };
    port_.OnCTSChange = [this](TComponent*, bool on) { PrintEvent(SignalText("CTS", on)); };
    port_.OnDSRChange = [this](TComponent*, bool on) { PrintEvent(SignalText("DSR", on)); };
    port_.OnRLSDChange = [this](TComponent*, bool on) { PrintEvent(SignalText("RLSD", on)); };
    port_.OnBreak = [this](TComponent*) { PrintEvent("break"); };
    port_.OnRing = [this](TComponent*) { PrintEvent("ring"); };
}

void ComTerminal::Open() {
    port_.OpenPort();
}

void ComTerminal::Input(std::string_view bytes) {
    for (const auto& line : lines_.Feed(bytes)) Send(line);
}

void ComTerminal::EndOfInput() {
    if (auto last = lines_.Finish()) Send(*last);
    FinishInput();
}

// A completed write only means the device took the bytes; closing the port discards what it
// has not sent yet. So the end waits until the line can have carried them, by its speed, plus
// a margin for the far end to take them (a pseudo-terminal's master gets them a moment later).
void ComTerminal::FinishInput() {
    using namespace std::chrono;
    constexpr auto kMargin = milliseconds(50);
    const auto left = std::max(lineBusyUntil_ - steady_clock::now(), steady_clock::duration{});
    const auto wait = duration_cast<milliseconds>(left) + kMargin;
    QTimer::singleShot(static_cast<int>(wait.count()), &timers_, [this] {
        if (OnEndOfInput) OnEndOfInput();
    });
}

void ComTerminal::Send(const std::string& line) {
    if (line.empty()) return;
    try {
        port_.WriteText(line);
        // Ten bits a character: start bit, eight data bits, stop bit.
        const auto transmit = std::chrono::microseconds(static_cast<std::int64_t>(line.size()) *
                                                        10 * 1000000 / std::max(baud_, 1));
        lineBusyUntil_ = std::max(lineBusyUntil_, std::chrono::steady_clock::now()) + transmit;
    } catch (const EComPort& e) {
        PrintEvent(std::string("write failed: ") + e.what());
    }
}

void ComTerminal::PrintLine(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void ComTerminal::PrintEvent(const std::string& text) {
    PrintLine("# " + text);
}
