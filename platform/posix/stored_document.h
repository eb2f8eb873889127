#pragma once
// A settings file held as a parsed document (INI text, registry text). Reads look at the file
// again when it changed since the last look, so several objects and programs can share it.
// Each change replaces the file whole; inside a batch changes are held and stored together, so
// a save of many values costs one replacement and lands all at once or not at all.

#include <cerrno>
#include <string>

#include "platform/posix/whole_file.h"

template <typename Text>
class StoredDocument {
  public:
    explicit StoredDocument(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // Brings the document up to date with the file (held changes win while batched). False
    // when the file exists but cannot be read; the document then reads as empty.
    bool Load() {
        if (dirty_) return true;
        const FileStamp now = StampOfFile(path_);
        if (now == stamp_ && readable_) return true;
        std::string content;
        readable_ = !now.exists || ReadWholeFile(path_, content);
        text_ = Text(readable_ ? content : std::string());
        stamp_ = now;
        return readable_;
    }
    const Text& Current() const { return text_; }

    // Edits the document and stores it, or holds the edit inside a batch. False when the file
    // cannot be read (replacing it would lose what it holds) or cannot be written, errno set;
    // the document is then as before.
    template <typename Edit>
    bool Change(Edit edit) {
        if (!Load()) {
            if (errno == 0) errno = EIO;
            return false;
        }
        Text edited = text_;
        edit(edited);
        if (depth_ > 0) {
            text_ = std::move(edited);
            dirty_ = true;
            return true;
        }
        return Store(std::move(edited));
    }

    void BeginBatch() { ++depth_; }
    // Ends a batch; the outermost end stores the held changes, or drops them when `keep` is
    // false. False when storing failed (the held changes are dropped then too).
    bool EndBatch(bool keep) {
        if (depth_ == 0 || --depth_ > 0 || !dirty_) return true;
        dirty_ = false;
        if (keep && Store(text_)) return true;
        stamp_ = {};  // read the file again at the next look
        readable_ = false;
        return !keep;
    }

  private:
    bool Store(Text edited) {
        if (!ReplaceFileContent(path_, edited.Content())) return false;
        text_ = std::move(edited);
        stamp_ = StampOfFile(path_);
        return true;
    }

    std::string path_;
    FileStamp stamp_;
    bool readable_ = false;  // false until the first look
    Text text_;
    int depth_ = 0;
    bool dirty_ = false;
};
