#pragma once
// The simulator's end of the line: either the master side of a new pseudo-terminal, whose slave
// device the station opens as its serial port, or a terminal device that exists already (the
// host end of a virtual machine's serial line, a real port with a null-modem cable). Set raw.

#include <string>

class UniqueFd {
  public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept;
    ~UniqueFd() { reset(); }
    int get() const { return fd_; }
    int release();
    void reset(int fd = -1);

  private:
    int fd_;
};

class ControllerLine {
  public:
    // A new pseudo-terminal pair. Throws std::system_error when the system refuses.
    static ControllerLine NewPseudoTerminal();
    // The terminal device at `path`, with whatever it held before dropped. Throws
    // std::system_error when it cannot be opened or is no terminal.
    static ControllerLine OpenDevice(const std::string& path);

    int fd() const { return fd_.get(); }
    // The device the station opens: the pseudo-terminal's slave, or the opened device itself.
    const std::string& devicePath() const { return path_; }
    bool open() const { return fd_.get() >= 0; }
    // Drops the line: the station's next read or wait fails as with a pulled cable.
    void close();

  private:
    ControllerLine() = default;

    UniqueFd fd_;
    // For a pseudo-terminal, its slave, held so that the line survives the station closing and
    // reopening its port (without any opener of the slave, the master reports a hang-up on
    // every poll).
    UniqueFd slave_;
    std::string path_;
};
