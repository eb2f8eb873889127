#pragma once
// A test's files, read and written whole.

#include <fstream>
#include <string>

#include "platform/posix/whole_file.h"

// The whole content; empty when the file cannot be read.
inline std::string FileText(const std::string& path) {
    std::string content;
    ReadWholeFile(path, content);
    return content;
}

inline void SetFileText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
