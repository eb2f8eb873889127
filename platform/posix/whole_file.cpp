/*
 * Reads a whole file, stamps a file by identity, size and modification time, and replaces a file's
 * content atomically. Replacement writes to a unique temporary file next to the target with the
 * target's mode, syncs and closes it, renames it over the target, then syncs the directory. A
 * failure before the rename ends completes removes the temporary file and keeps the failing step's
 * errno.
 */
#include "platform/posix/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

// Closes a descriptor on every path out; errno from the failing call survives the close.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    bool Close() {
        if (fd_ < 0) return true;
        const int saved = errno;
        const bool ok = ::close(fd_) == 0;
        // errno is restored only when close succeeds, so a failed close leaves its own errno for
        // the caller.
        if (ok) errno = saved;
        fd_ = -1;
        return ok;
    }

  private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte write counts as a failure, so the loop cannot spin without progress.
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For example, "a/b" gives "a", "/b" gives "/", and "b" gives ".".
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t ModeForNewFile(const std::string& path) {
    struct stat st {};
    // An existing file keeps its permission bits, including the setuid, setgid and sticky bits.
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);  // the only way to read it; set straight back
    ::umask(mask);
    return 0666 & ~mask;
}

// The rename is durable only once the directory entry itself is on the disk.
void SyncDirectory(const std::string& path) {
    Descriptor dir(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) ::fsync(dir.Get());
}

}  // namespace

FileStamp StampOfFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    // The modification time becomes nanoseconds since the epoch. A missing file returns a
    // value-initialised stamp.
    return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool ReadWholeFile(const std::string& path, std::string& content) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) return false;
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    // content changes only after the whole read has succeeded.
    content = std::move(out);
    return true;
}

bool ReplaceFileContent(const std::string& path, std::string_view content) {
    const mode_t mode = ModeForNewFile(path);
    std::string temp = path + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    // mkostemp overwrites the six X characters in place with a unique suffix, which is why the
    // name is held in a writable buffer.
    Descriptor fd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.Get() < 0) return false;
    temp = name.data();
    // The file is closed before the rename so that a failed close counts as a failed write.
    const bool written = ::fchmod(fd.Get(), mode) == 0 && WriteAll(fd.Get(), content) &&
                         ::fsync(fd.Get()) == 0 && fd.Close() &&
                         ::rename(temp.c_str(), path.c_str()) == 0;
    if (!written) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    SyncDirectory(path);
    return true;
}
