#pragma once
// ComTerminal: joins an input (the program's standard input), one port and one framer. Each input
// line goes to the port as one write with no terminator, as the controller expects its commands.
// Each packet is printed exactly as framed, on a line of its own; each line event is printed on a
// line of its own that starts with "# ", so it cannot be taken for a packet.

#include <QObject>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "serial/com_data_packet.h"
#include "serial/com_port.h"
#include "tools/comterm/comterm_options.h"
#include "tools/comterm/line_splitter.h"

class ComTerminal {
  public:
    // Sets the port up from the options and the settings files they name; throws when a
    // settings file cannot be read or written.
    ComTerminal(const ComtermOptions& options, std::FILE* out);
    ~ComTerminal();
    ComTerminal(const ComTerminal&) = delete;
    ComTerminal& operator=(const ComTerminal&) = delete;

    // Opens the port. Throws EComPort when the port cannot open.
    void Open();
    // What the input gave: each completed line goes out. The input's end sends what is left.
    void Input(std::string_view bytes);
    void EndOfInput();

    // Called once the input has ended and the line has had time to carry what was sent.
    std::function<void()> OnEndOfInput;

    TComPort& Port() { return port_; }

  private:
    void ConfigurePort(const ComtermOptions& options);
    void WireEvents();
    void Send(const std::string& line);
    void FinishInput();
    void PrintLine(std::string_view text);
    void PrintEvent(const std::string& text);

    TComPort port_;
    TComDataPacket framer_;  // declared after the port: it detaches before the port goes
    std::int32_t baud_;
    // When the line will have carried everything written so far, by its speed.
    std::chrono::steady_clock::time_point lineBusyUntil_{};
    std::FILE* out_;
    LineSplitter lines_;
    QObject timers_;  // the context of the terminal's timers, gone with it
};

// The line events as comterm prints them, without the "# " mark.
std::string LineErrorsText(TComErrors errors);
std::string SignalText(const char* line, bool on);
