// comterm end to end: the real binary on one side of a pseudo-terminal, the test on the other.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/ini_file.h"
#include "support/qt_app.h"
#include "support/temp_folder.h"
#include "support/virtual_comm.h"
#include "tools/comterm/com_terminal.h"
#include "tools/comterm/comterm_options.h"
#include "tools/comterm/device_list.h"

namespace {

using Clock = std::chrono::steady_clock;
// The bound on every wait below, so a hung comterm fails the test instead of blocking it; the
// QProcess waits use the same 20000 ms.
constexpr auto kDeadline = std::chrono::seconds(20);

// The master side of a fresh pseudo-terminal; comterm opens the slave by its path.
class PseudoTerminal {
  public:
    PseudoTerminal() {
        // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal, and
        // O_CLOEXEC keeps the master out of the comterm child.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        // grantpt and unlockpt must both succeed before the slave can be opened by its path.
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        // ptsname returns a static buffer, so the path is copied into the member at once.
        slave_ = ::ptsname(master_);
    }
    ~PseudoTerminal() { ::close(master_); }

    const std::string& SlavePath() const { return slave_; }

    void Write(const std::string& bytes) {
        // A short or failed write fails the test at once instead of leaving a reader waiting for
        // bytes that never went.
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Reads until `count` bytes have come or the deadline has passed.
    std::string Read(std::size_t count) {
        std::string got;
        const auto end = Clock::now() + kDeadline;
        // Stops at `count` bytes or at kDeadline; on timeout the caller gets what arrived so far,
        // and its comparison shows it.
        while (got.size() < count && Clock::now() < end) {
            pollfd p{master_, POLLIN, 0};
            // Each poll waits at most 100 ms, so the deadline is checked at least that often; a
            // timeout or an error just tries again.
            if (::poll(&p, 1, 100) <= 0) continue;
            // Without a slave, poll returns at once with no POLLIN, so the sleep keeps the loop
            // from spinning.
            if (!(p.revents & POLLIN)) {
                // Nobody has the slave open yet; wait for comterm to open it.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            char buffer[256];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            // A read that returns nothing or fails adds nothing; the loop goes on until the count
            // or the deadline.
            if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

  private:
    int master_ = -1;
    std::string slave_;
};

// Output lines of comterm, split into packets and marked event lines.
struct Output {
    std::vector<std::string> packets;
    std::vector<std::string> events;
};

// Splits on '\n' and drops empty pieces, including the one after the last line end. A line
// starting with "# " is an event and any other line is a packet, so a packet holding a line end
// counts as two packets.
Output Parse(const QByteArray& bytes) {
    Output out;
    for (const auto& line : bytes.split('\n')) {
        if (line.isEmpty()) continue;
        if (line.startsWith("# "))
            out.events.push_back(line.toStdString());
        else
            out.packets.push_back(line.toStdString());
    }
    return out;
}

class Comterm {
  public:
    explicit Comterm(const QStringList& args) {
        TestApp();
        process_.start(COMTERM_PATH, args);
        EXPECT_TRUE(process_.waitForStarted(20000));
    }
    // Kills a comterm that the test did not end, so a failed check does not leave the process
    // behind.
    ~Comterm() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(20000);
        }
    }

    void Type(const std::string& text) {
        process_.write(text.data(), static_cast<qint64>(text.size()));
        // QProcess writes from its event loop; without one, push the bytes out now.
        EXPECT_TRUE(process_.waitForBytesWritten(20000));
    }

    // Waits until standard output holds `count` packet lines.
    Output WaitForPackets(std::size_t count) {
        // stdout_ keeps every byte read so far across calls, and the whole buffer is parsed again
        // on each pass, so a packet split over two reads counts once it is complete.
        const auto end = Clock::now() + kDeadline;
        while (Parse(stdout_).packets.size() < count && Clock::now() < end) {
            process_.waitForReadyRead(100);
            stdout_ += process_.readAllStandardOutput();
        }
        return Parse(stdout_);
    }

    // Ends the input or sends `sig`; returns the exit code, or -1 when it did not end normally.
    int Finish(int sig = 0) {
        // With no signal it closes comterm's standard input, the normal end; otherwise the signal
        // goes to the process.
        if (sig)
            ::kill(static_cast<pid_t>(process_.processId()), sig);
        else
            process_.closeWriteChannel();
        // Not ending within 20 s counts as -1.
        if (!process_.waitForFinished(20000)) return -1;
        // Output written just before exit is collected too, so Stdout() holds all of it.
        stdout_ += process_.readAllStandardOutput();
        // A process killed by a signal it did not handle has no normal exit and gives -1; the
        // signal test expects 0, which only a handled signal gives.
        if (process_.exitStatus() != QProcess::NormalExit) return -1;
        return process_.exitCode();
    }

    QByteArray Stdout() const { return stdout_; }
    // Takes what has collected on standard error; a second call gets only what came after the
    // first.
    QByteArray Stderr() { return process_.readAllStandardError(); }

  private:
    QProcess process_;
    QByteArray stdout_;
};

TEST(Comterm, SendsEachLineAsItIsAndPrintsEachPacket) {
    PseudoTerminal pty;
    Comterm comterm({QString::fromStdString(pty.SlavePath())});

    // Line ends are not sent; an empty line sends nothing.
    comterm.Type("GET_ALL\nsetPos120\r\n\n");
    // The two commands arrive back to back, 16 bytes in all: the "\r" of "\r\n" goes with the line
    // end, and the empty third line adds nothing.
    const std::string sent = "GET_ALLsetPos120";
    EXPECT_EQ(pty.Read(sent.size()), sent);

    // "noise" before the first "<", the "x" between packets and the "\x01" below lie outside any
    // frame and are dropped; "<A" is finished by the next write, giving "AB".
    pty.Write("noise<GET_ALL;getIn=00000;home_ok=1;Pos=1200;ID=CTLSIM-1>x<A");
    pty.Write("B>\x01<line one\nline two>");
    // Four, not three: the packet "line one\nline two" is printed as framed, and its line end
    // splits it into two output lines.
    const Output out = comterm.WaitForPackets(4);
    EXPECT_EQ(out.packets,
              (std::vector<std::string>{"GET_ALL;getIn=00000;home_ok=1;Pos=1200;ID=CTLSIM-1", "AB",
                                        "line one", "line two"}));

    // The last line is sent at the end of input even without a line end.
    comterm.Type("HOME");
    // Finish comes before the read because comterm sends "HOME" at the end of input and waits, by
    // the line speed plus a margin, before reporting the end. At 115200 baud, 4 bytes take 4 × 10
    // × 1000000 / 115200 = 347 µs, plus 50 ms.
    EXPECT_EQ(comterm.Finish(), 0);
    EXPECT_EQ(pty.Read(4), "HOME");
}

TEST(Comterm, FramesWithTheGivenStartAndStopStrings) {
    PseudoTerminal pty;
    Comterm comterm({QString::fromStdString(pty.SlavePath()), "--baud", "57600", "--start", "[[",
                     "--stop", "]"});
    comterm.Type("ping\n");
    // An ASSERT, because this read also shows that comterm has the port open before the reply
    // below is written.
    ASSERT_EQ(pty.Read(4), "ping");
    // "<a>" uses the default marks, which no longer frame, and "c" lies between frames; so only
    // "b" and "d<e>" come out, with "<" and ">" kept inside the second packet.
    pty.Write("<a>[[b]c[[d<e>]");
    EXPECT_EQ(comterm.WaitForPackets(2).packets, (std::vector<std::string>{"b", "d<e>"}));
    EXPECT_EQ(comterm.Finish(), 0);
}

TEST(Comterm, EndsCleanlyOnStopSignals) {
    // Each stop signal in turn, each with a fresh pseudo-terminal and process.
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        PseudoTerminal pty;
        Comterm comterm({QString::fromStdString(pty.SlavePath())});
        comterm.Type("GET_ALL\n");
        ASSERT_EQ(pty.Read(7), "GET_ALL");  // it is running with the port open
        // A normal exit with status 0 shows the signal was taken as a stop rather than left to
        // kill the process.
        EXPECT_EQ(comterm.Finish(sig), 0);
    }
}

TEST(Comterm, RefusesBadArgumentsAndMissingPorts) {
    {
        // A device that does not exist gives status 1 and the open error on standard error.
        Comterm comterm({"/dev/no-such-tty-here"});
        EXPECT_EQ(comterm.Finish(), 1);
        EXPECT_TRUE(comterm.Stderr().contains("Unable to open com port"));
    }
    // No argument, an unknown option, and a speed that is no number are usage errors: status 2 and
    // the usage text on standard error.
    for (const QStringList& args : {QStringList{}, QStringList{"COM1", "--speed", "9600"},
                                    QStringList{"COM1", "--baud", "fast"}}) {
        Comterm comterm(args);
        EXPECT_EQ(comterm.Finish(), 2) << args.join(' ').toStdString();
        EXPECT_TRUE(comterm.Stderr().contains("usage: comterm"));
    }
}

TEST(Comterm, ParsesItsCommandLine) {
    const ComtermOptions plain = ParseComtermOptions({"/dev/ttyUSB0"});
    EXPECT_EQ(plain.port, "/dev/ttyUSB0");
    EXPECT_EQ(plain.baud, 115200);
    EXPECT_EQ(plain.start, "<");
    EXPECT_EQ(plain.stop, ">");

    // An empty value is still a value, the port may stand between options, and the stop string may
    // hold control characters.
    const ComtermOptions set =
        ParseComtermOptions({"--start", "", "COM3", "--stop", "\r\n", "--baud", "250000"});
    EXPECT_EQ(set.port, "COM3");
    EXPECT_EQ(set.baud, 250000);
    EXPECT_EQ(set.start, "");
    EXPECT_EQ(set.stop, "\r\n");

    EXPECT_TRUE(ParseComtermOptions({"--list"}).list);

    // No port; two ports; --baud with no value; speed 0; "-x" after a port; --list with a port.
    const std::vector<std::vector<std::string>> bad = {{},
                                                       {"COM1", "COM2"},
                                                       {"COM1", "--baud"},
                                                       {"COM1", "--baud", "0"},
                                                       {"COM1", "-x"},
                                                       {"--list", "COM1"}};
    for (const auto& args : bad) EXPECT_THROW(ParseComtermOptions(args), std::invalid_argument);
}

TEST(Comterm, ListsSerialDevicesWithTheStableNameToStore) {
    SerialDeviceInfo ftdi{.path = "/dev/ttyUSB0",
                          .stableName = "/dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0",
                          .driver = "ftdi_sio",
                          .vendorId = "0403",
                          .productId = "6001",
                          .manufacturer = "FTDI",
                          .product = "FT232R USB UART",
                          .serialNumber = "A1B2"};
    SerialDeviceInfo uart;
    uart.path = "/dev/ttyS0";
    uart.driver = "serial8250";
    // Devices keep the given order. Each path is padded to 14 columns ("/dev/ttyS0" gets four
    // blanks, "/dev/ttyUSB0" two), the other parts follow two blanks apart, and only a device with
    // a stable name gets the indented second line.
    EXPECT_EQ(FormatSerialDevices({uart, ftdi}),
              "/dev/ttyS0    serial8250\n"
              "/dev/ttyUSB0  ftdi_sio  0403:6001  FTDI  FT232R USB UART  serial A1B2\n"
              "    /dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0\n");
    EXPECT_EQ(FormatSerialDevices({}), "no serial devices found\n");
    // Lists this machine's own devices, so only the exit status is checked.
    Comterm comterm({"--list"});
    EXPECT_EQ(comterm.Finish(), 0) << "this machine's own devices, whatever they are";
}

TEST(Comterm, ParsesTheSettingsFileOptions) {
    // --ini alone is enough, because the port may come from the file.
    const ComtermOptions fromFile = ParseComtermOptions({"--ini", "line.ini"});
    EXPECT_EQ(fromFile.port, "") << "the file may name the port";
    EXPECT_EQ(fromFile.ini, "line.ini");
    EXPECT_EQ(fromFile.section, "ComPort");
    EXPECT_FALSE(fromFile.baudGiven);

    const ComtermOptions all = ParseComtermOptions(
        {"COM3", "--ini", "a.ini", "--section", "Line", "--save-ini", "b.ini", "--baud", "9600"});
    EXPECT_EQ(all.port, "COM3");
    EXPECT_EQ(all.section, "Line");
    EXPECT_EQ(all.saveIni, "b.ini");
    EXPECT_TRUE(all.baudGiven);

    // Without --ini, neither --save-ini nor --section stands in for the port; --ini or --save-ini
    // as the last argument lacks its value.
    const std::vector<std::vector<std::string>> bad = {
        {"--save-ini", "b.ini"}, {"--section", "Line"}, {"COM1", "--ini"}, {"COM1", "--save-ini"}};
    for (const auto& args : bad) EXPECT_THROW(ParseComtermOptions(args), std::invalid_argument);
}

TEST(Comterm, TakesLineSettingsFromAFileWithTheCommandLineOnTop) {
    TestApp();
    TempFolder folder;
    const std::string ini = folder.File("line.ini");
    // [Other] comes first with another port, so reading the wrong section would show COM9 rather
    // than VLINE.
    std::ofstream(ini) << "[Other]\nPort=COM9\n[Line]\nPort=VLINE\nBaudRate=Custom\n"
                          "CustomBaudRate=250000\nParity=Even\nFlowControl.OutCTSFlow=Yes\n";
    // No speed is given, so the default 115200 set first is replaced by the file's custom 250000.
    ComTerminal fromFile({.port = "", .ini = ini, .section = "Line"}, stdout);
    EXPECT_EQ(fromFile.Port().Port(), "VLINE");
    EXPECT_EQ(fromFile.Port().BaudRate(), brCustom);
    EXPECT_EQ(fromFile.Port().CustomBaudRate(), 250000);
    EXPECT_EQ(fromFile.Port().Parity().Bits(), prEven);
    EXPECT_TRUE(fromFile.Port().FlowControl().OutCTSFlow());

    // Port and speed are given, so both override the file after it is loaded, while the parity
    // stays at the file's Even.
    ComTerminal named(
        {.port = "COM4", .baud = 57600, .baudGiven = true, .ini = ini, .section = "Line"}, stdout);
    EXPECT_EQ(named.Port().Port(), "COM4");
    EXPECT_EQ(named.Port().BaudRate(), br57600);
    EXPECT_EQ(named.Port().Parity().Bits(), prEven) << "what the command line leaves is the file's";

    // A mistyped file or section name is an error, not a line with other settings.
    using Options = ComtermOptions;
    // A settings file that does not exist; a section the file lacks; and a section that exists but
    // names no port while none is given, which ConfigurePort refuses.
    for (const Options& o : {Options{.port = "COM1", .ini = folder.File("typo.ini")},
                             Options{.port = "COM1", .ini = ini, .section = "Lien"},
                             Options{.port = "", .ini = ini, .section = "Empty"}}) {
        // [Empty] is appended only for the last case, so the first two see the file as written
        // above.
        if (o.section == "Empty") std::ofstream(ini, std::ios::app) << "[Empty]\nParity=Odd\n";
        EXPECT_THROW(ComTerminal(o, stdout), std::runtime_error) << o.section;
    }
}

TEST(Comterm, SavesTheLineSettingsItWillUse) {
    TestApp();
    TempFolder folder;
    const std::string saved = folder.File("saved.ini");
    // The port is never opened; the constructor alone writes the file. 250000 is no standard
    // speed, so it is saved as BaudRate=Custom with CustomBaudRate.
    ComTerminal terminal(
        {.port = "/dev/ttyUSB0", .baud = 250000, .baudGiven = true, .saveIni = saved}, stdout);
    TIniFile file(saved);
    EXPECT_EQ(file.ReadString("ComPort", "Port", ""), "/dev/ttyUSB0");
    EXPECT_EQ(file.ReadString("ComPort", "BaudRate", ""), "Custom");
    EXPECT_EQ(file.ReadInteger("ComPort", "CustomBaudRate", 0), 250000);
    EXPECT_EQ(file.ReadString("ComPort", "FlowControl.XonChar", ""), "#17") << "every group";

    // Loaded back, it gives the same line.
    ComTerminal again({.port = "", .ini = saved}, stdout);
    // Both files use the default section ComPort, so the saved file loads back without --section.
    EXPECT_EQ(again.Port().Port(), "/dev/ttyUSB0");
    EXPECT_EQ(again.Port().CustomBaudRate(), 250000);
}

TEST(Comterm, OpensThePortThatItsSettingsFileNames) {
    PseudoTerminal pty;
    TempFolder folder;
    const QString ini = QString::fromStdString(folder.File("line.ini"));
    const QString saved = QString::fromStdString(folder.File("saved.ini"));
    // The slave path goes into [Line], and no PORT is given below, so comterm can reach the device
    // only through the file.
    std::ofstream(ini.toStdString()) << "[Line]\nPort=" << pty.SlavePath() << "\n";
    {
        Comterm comterm({"--ini", ini, "--section", "Line", "--save-ini", saved});
        comterm.Type("ping\n");
        EXPECT_EQ(pty.Read(4), "ping");
        EXPECT_EQ(comterm.Finish(), 0);
    }
    // After the run, the saved file's [Line] section holds the port that came from the loaded
    // file.
    EXPECT_EQ(TIniFile(saved.toStdString()).ReadString("Line", "Port", ""), pty.SlavePath());
    // The settings are written before opening, so a missing device still leaves the file.
    Comterm missing({"/dev/no-such-tty-here", "--save-ini", saved});
    EXPECT_EQ(missing.Finish(), 1);
    EXPECT_EQ(TIniFile(saved.toStdString()).ReadString("ComPort", "Port", ""),
              "/dev/no-such-tty-here");
    // A missing --ini file also exits with status 1, with its reason on standard error.
    Comterm noFile({"--ini", QString::fromStdString(folder.File("typo.ini"))});
    EXPECT_EQ(noFile.Finish(), 1);
    EXPECT_TRUE(noFile.Stderr().contains("no settings file"));
}

TEST(Comterm, StandardSpeedsByNameOthersAsCustom) {
    TestApp();
    // Neither terminal opens its port, so COM1 need not exist; 115200 has its own rate, and 250000
    // falls back to brCustom.
    ComTerminal standard({.port = "COM1", .baud = 115200}, stdout);
    EXPECT_EQ(standard.Port().BaudRate(), br115200);
    ComTerminal custom({.port = "COM1", .baud = 250000}, stdout);
    EXPECT_EQ(custom.Port().BaudRate(), brCustom);
    EXPECT_EQ(custom.Port().CustomBaudRate(), 250000);
}

// Line events need a device that can raise them; this runs the terminal in this process on a
// virtual device, with its real event thread.
TEST(Comterm, PrintsLineEventsOnMarkedLines) {
    TestApp();
    auto device = VirtualComDevice::Register("VCOMTERM");
    char* text = nullptr;
    std::size_t size = 0;
    // open_memstream updates text and size on each fflush, and PrintLine flushes after every line,
    // so the buffer can be read while the terminal writes.
    std::FILE* out = ::open_memstream(&text, &size);
    auto printed = [&](const std::string& line) {
        // Looks for the whole line with its line end, so a line still being written does not
        // match; 20000 is the limit handed to ServeUntil.
        return ServeUntil(
            [&] { return std::string(text, size).find(line + "\n") != std::string::npos; }, 20000);
    };
    {
        ComTerminal terminal({.port = "VCOMTERM"}, out);
        terminal.Open();
        EXPECT_TRUE(printed("# CTS off"));  // the line states as the port opened
        // Both flags print in the order of the error names, frame before overrun.
        device->RaiseLineError(CE_FRAME | CE_OVERRUN);
        EXPECT_TRUE(printed("# line error: ceFrame ceOverrun"));
        device->RaiseBreak();
        EXPECT_TRUE(printed("# break"));
        device->Ring();
        EXPECT_TRUE(printed("# ring"));
        // All three lines go on at once, and each change prints its own event.
        device->SetModemLines(MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON);
        EXPECT_TRUE(printed("# CTS on"));
        EXPECT_TRUE(printed("# DSR on"));
        EXPECT_TRUE(printed("# RLSD on"));
        device->Feed("<GET_ALL;Pos=7>");
        EXPECT_TRUE(printed("GET_ALL;Pos=7"));

        bool ended = false;
        // Set before EndOfInput, since the timer it starts is what calls it.
        terminal.OnEndOfInput = [&] { ended = true; };
        // "GET_" has no line end, so it is held until "ALL\n" completes the line; EndOfInput then
        // finds nothing left and only starts the wait.
        terminal.Input("GET_");
        terminal.Input("ALL\n");
        terminal.EndOfInput();
        EXPECT_TRUE(ServeUntil([&] { return ended; }, 20000));
        // The line went out as one write with no line end.
        EXPECT_EQ(device->TakeWritten(), "GET_ALL");
    }
    // The block has destroyed the terminal, which writes to out, before the stream is closed; the
    // buffer then belongs to the test and is freed.
    std::fclose(out);
    std::free(text);
    VirtualComDevice::Unregister("VCOMTERM");
}

}  // namespace
