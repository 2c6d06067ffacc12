// Text files as the stages see them: whole lines in, whole lines out with CR LF (or LF, for
// the Fortran that --f90 writes). Reading accepts LF or CR LF line ends, keeps a last line
// without line end, and stops at a Ctrl-Z byte; a line longer than 16 MiB is refused
// (kLineTooLong). Every failure, writes and closes included, throws RunError.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/short_copy.h"

namespace transbas {

enum class LineEnd { kCrLf, kLf };

// Lines read from any source of bytes; subclasses supply the bytes. The lines are handed out
// as views into the block they were read into, and found with one byte search each: a pass
// reads millions of them.
class LineReader {
 public:
  // `name` is the subject of the reader's reports (a line too long).
  explicit LineReader(std::string name = {}) : name_(std::move(name)) {}
  virtual ~LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line without its line end, as a view into the reader's buffer that stays valid
  // until the next call or close; false at the end of the file.
  bool nextLine(std::string_view& line) {
    // Most lines lie whole in the block already read, before any Ctrl-Z.
    if (start_ < lineLimit_) {
      const char* at = buffer_.get() + start_;
      if (const void* found = std::memchr(at, '\n', lineLimit_ - start_)) {
        const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - at);
        start_ += length + 1;
        const std::size_t shown = length > 0 && at[length - 1] == '\r' ? length - 1 : length;
        if (shown > kLongestLine) throwLineTooLong();
        line = std::string_view(at, shown);
        return true;
      }
    }
    return nextLineAfterBlock(line);
  }
  virtual void close() = 0;
  // The same line copied into *line.
  bool readLine(std::string& line) {
    std::string_view view;
    if (!nextLine(view)) return false;
    line.assign(view);
    return true;
  }

 protected:
  // Reads up to `capacity` bytes; 0 at the end. Throws RunError on failure.
  virtual std::size_t readChunk(char* buffer, std::size_t capacity) = 0;

 private:
  // The longest line a run takes; a source that never ends a line (a device such as
  // /dev/zero) is refused instead of filling the memory.
  static constexpr std::size_t kLongestLine = 16 * 1024 * 1024;

  // The line that does not end in the block read so far: more is read, or it is the last one
  // (at the end of the file or before a Ctrl-Z).
  bool nextLineAfterBlock(std::string_view& line);
  // Reads the next block behind the bytes not yet handed out; false at the end.
  bool fill();
  [[noreturn]] void throwLineTooLong() const;

  std::string name_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t start_ = 0;      // first byte not yet handed out
  std::size_t end_ = 0;        // end of the bytes read
  std::size_t lineLimit_ = 0;  // end of the bytes lines may be taken from: end_, or a Ctrl-Z
  std::size_t scanned_ = 0;    // bytes from start_ known to hold no line end
  bool ctrlZ_ = false;         // lineLimit_ stands at a Ctrl-Z
  bool atEnd_ = false;
};

// Lines written whole, collected and handed on in large blocks; subclasses take the blocks.
class LineWriter {
 public:
  explicit LineWriter(LineEnd lineEnd = LineEnd::kCrLf) : crLf_(lineEnd == LineEnd::kCrLf) {}
  virtual ~LineWriter() = default;
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Writes one line and its line end. Lines are handed on whole, never in part.
  void writeLine(std::string_view line) {
    // A closed writer has no room: makeRoom refuses the line.
    const std::size_t size = line.size() + 2;
    if (size > capacity_ - used_) makeRoom(size);
    char* out = buffer_.get() + used_;
    lastStart_ = used_;
    copyShort(out, line.data(), line.size());
    out += line.size();
    if (crLf_) *out++ = '\r';
    *out++ = '\n';
    used_ = static_cast<std::size_t>(out - buffer_.get());
    ++lines_;
  }
  // Flushes and closes; a failure throws. Closing twice is harmless.
  void close();
  // Closes without handing on what is not written yet, and removes the file when it is one
  // on disk that this writer made or emptied (a device or FIFO is only closed): for an
  // output that must not be left half made.
  void discard() noexcept;
  // The lines taken so far.
  long lines() const { return lines_; }
  // The last line written, without its line end, while it is still kept to be handed on;
  // empty once the lines kept have gone (at a close) or before the first.
  std::string_view lastLine() const {
    if (used_ == 0) return {};
    return std::string_view(buffer_.get() + lastStart_, used_ - lastStart_ - lineEnd().size());
  }

 protected:
  // Writes all of `bytes`; throws RunError on failure.
  virtual void writeChunk(std::string_view bytes) = 0;
  virtual void closeTarget() = 0;
  // Closes the target and removes what was written to it, ignoring failures.
  virtual void discardTarget() noexcept = 0;
  // For destructors: hands on what is buffered and closes, ignoring failures.
  void closeQuietly() noexcept;
  std::string_view lineEnd() const { return crLf_ ? "\r\n" : "\n"; }

 private:
  static constexpr std::size_t kBlockSize = 64 * 1024;
  void flushBuffer();
  // Hands on the lines kept, when there are any, and makes room for `size` bytes; throws once
  // the writer is closed.
  void makeRoom(std::size_t size);
  // No line is taken any more.
  void shut();
  [[noreturn]] static void throwClosed();

  bool crLf_;
  // Whole lines only: a line that does not fit waits for the next block.
  std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kBlockSize);
  std::size_t capacity_ = kBlockSize;
  std::size_t used_ = 0;
  std::size_t lastStart_ = 0;  // where the last line written starts in the buffer
  long lines_ = 0;
  bool closed_ = false;
  bool discarded_ = false;
};

// What stands at a name.
enum class FileKind { kMissing, kRegular, kDirectory, kOther };

struct DirectoryEntry {
  std::string name;
  bool isDirectory = false;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual std::unique_ptr<LineReader> openForReading(const std::string& name) = 0;
  // Creates or empties the file; its lines end in `lineEnd`.
  virtual std::unique_ptr<LineWriter> create(const std::string& name, LineEnd lineEnd) = 0;
  std::unique_ptr<LineWriter> create(const std::string& name) {
    return create(name, LineEnd::kCrLf);
  }
  // True when both names lead to one existing file (same device and inode).
  virtual bool sameFile(const std::string& a, const std::string& b) = 0;
  // True when `name` is an existing directory (letter case found as for opening).
  virtual bool isDirectory(const std::string& name) = 0;
  // What `name` leads to (letter case found as for opening; links followed).
  virtual FileKind kindOf(const std::string& name) = 0;
  // The entries of `directory` ("" for the current one) whose names match `pattern`, sorted
  // by name; nullopt when the directory cannot be read.
  virtual std::optional<std::vector<DirectoryEntry>> list(const std::string& directory,
                                                          const std::string& pattern) = 0;
};

// Wildcard match with * and ?, letter case ignored.
bool wildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace transbas
