#pragma once
// Small settings files handled whole: read in one go, and replaced so that a crash or a full
// disk while saving leaves either the old file or the new one, never a mix of both.

#include <cstdint>
#include <string>
#include <string_view>

// Enough of a file's identity to tell whether someone replaced or changed it since we read it.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOfFile(const std::string& path);

// The whole content; false when the file cannot be read (a missing file included), with errno
// telling why.
bool ReadWholeFile(const std::string& path, std::string& content);

// Writes the content to a new file beside `path`, flushes it to the disk and renames it over
// `path`. An existing file keeps its permission bits. False on failure, errno set, the old
// file untouched.
bool ReplaceFileContent(const std::string& path, std::string_view content);
