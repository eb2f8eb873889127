#pragma once
// The simulator's end of the line: the master side of a pseudo-terminal, set raw, whose slave
// device the station opens as its serial port.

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

class PtyLine {
  public:
    // Opens the pair. Throws std::system_error when the system refuses.
    PtyLine();

    int master() const { return master_.get(); }
    const std::string& devicePath() const { return path_; }
    bool open() const { return master_.get() >= 0; }
    // Drops the line: the station's next read or wait fails as with a pulled cable.
    void close();

  private:
    UniqueFd master_;
    // Held so that the line survives the station closing and reopening its port (without any
    // opener of the slave, the master reports a hang-up on every poll).
    UniqueFd slave_;
    std::string path_;
};
