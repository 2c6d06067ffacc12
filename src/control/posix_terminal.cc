#include "control/posix_terminal.h"

#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "control/line_editor.h"
#include "control/posix_io.h"

namespace transbas {
namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr auto kFlushInterval = std::chrono::milliseconds(50);
// How long an ESC waits for the rest of an escape sequence.
constexpr int kSequenceWaitMs = 30;

// The line-end check runs once per row shown, so it reads the coarse clock: a fraction of the
// cost of the precise one, and exact to a few milliseconds.
std::chrono::nanoseconds coarseNow() {
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

bool interruptPending() {
  return pendingSignal() != 0;
}

class TerminalKeyboard : public Keyboard {
 public:
  TerminalKeyboard(int fd, FileSystem& files, bool editing) : fd_(fd) {
    if (::tcgetattr(fd_, &saved_) == 0) {
      modeSaved_ = true;
      noteOwnTerminalMode(fd_, saved_);
    }
    if (editing) {
      editor_ = std::make_unique<LineEditor>(fd_, STDOUT_FILENO, files, interruptPending);
      if (!editor_->usable()) editor_.reset();
    }
  }
  ~TerminalKeyboard() override { leaveKeyMode(); }

  std::optional<std::string> readLine(std::string_view prompt) override {
    throwIfInterrupted();
    leaveKeyMode();
    keys_.clear();
    if (editor_) {
      std::optional<std::string> answer = editor_->read(prompt);
      throwIfInterrupted();
      return answer;
    }
    std::string line;
    char buffer[4096];
    for (;;) {
      ssize_t got = readSome(fd_, buffer, sizeof buffer);
      if (got <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
      line.append(buffer, static_cast<std::size_t>(got));
      if (line.back() == '\n') {
        line.pop_back();
        return withoutKeySequences(line);
      }
    }
  }

  void discardTypedKeys() override {
    throwIfInterrupted();
    enterKeyMode();
    readAvailable();
    keys_.clear();
  }

  void waitKey() override {
    enterKeyMode();
    for (;;) {
      throwIfInterrupted();
      readAvailable();
      if (!keys_.empty()) {
        keys_.clear();
        return;
      }
      waitReady(fd_, POLLIN, -1);
    }
  }

  bool interactive() const override { return true; }
  bool editsLines() const override { return editor_ != nullptr; }

 protected:
  int takeKey() override {
    throwIfInterrupted();
    enterKeyMode();
    // A stage polls several times a line; the terminal is asked at most once per tick of the
    // coarse clock (a few milliseconds), which no person can tell from every time.
    if (keys_.empty()) {
      auto now = coarseNow();
      if (now != lastRead_) {
        lastRead_ = now;
        readAvailable();
      }
    }
    return nextKey();
  }

 private:
  // The mode is noted before it is set, so that a stop in between still finds it again.
  void enterKeyMode() {
    if (keyMode_ || !modeSaved_) return;
    struct termios mode = saved_;
    mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    noteRunTerminalMode(&mode);
    if (::tcsetattr(fd_, TCSANOW, &mode) == 0) {
      keyMode_ = true;
    } else {
      noteRunTerminalMode(nullptr);
    }
  }

  void leaveKeyMode() {
    if (!keyMode_) return;
    noteRunTerminalMode(nullptr);
    ::tcsetattr(fd_, TCSANOW, &saved_);
    keyMode_ = false;
  }

  void readAvailable() {
    unsigned char buffer[256];
    for (;;) {
      ssize_t got = readNow(fd_, buffer, sizeof buffer);
      if (got <= 0) return;
      keys_.insert(keys_.end(), buffer, buffer + got);
      if (static_cast<std::size_t>(got) < sizeof buffer) return;
    }
  }

  // One key: a lone ESC is Esc; an escape sequence (ESC [ or ESC O with its parameters and
  // final byte, as arrow and function keys send) is one other key.
  int nextKey() {
    if (keys_.empty()) return kNoKey;
    int key = keys_.front();
    keys_.pop_front();
    if (key != kEscKey) return key;
    if (keys_.empty() && waitReady(fd_, POLLIN, kSequenceWaitMs)) readAvailable();
    if (keys_.empty() || (keys_.front() != '[' && keys_.front() != 'O')) return kEscKey;
    unsigned char introducer = keys_.front();
    keys_.pop_front();
    if (introducer == '[') {
      while (!keys_.empty() && keys_.front() >= 0x20 && keys_.front() <= 0x3F) keys_.pop_front();
    }
    if (!keys_.empty() && keys_.front() >= 0x40 && keys_.front() <= 0x7E) keys_.pop_front();
    return 0;
  }

  int fd_;
  struct termios saved_ {};
  bool modeSaved_ = false;
  bool keyMode_ = false;
  std::deque<unsigned char> keys_;
  std::chrono::nanoseconds lastRead_{};
  std::unique_ptr<LineEditor> editor_;
};

class StreamKeyboard : public Keyboard {
 public:
  explicit StreamKeyboard(int fd) : fd_(fd) {}

  std::optional<std::string> readLine(std::string_view) override {
    std::optional<std::string> line = takeLine();
    noteQuiet();
    return line;
  }

  void discardTypedKeys() override {}
  void waitKey() override {}
  bool interactive() const override { return false; }

 protected:
  int takeKey() override {
    throwIfInterrupted();
    if (start_ == buffer_.size()) fill(false);
    int key = kNoKey;
    if (start_ < buffer_.size() && buffer_[start_] == static_cast<char>(kEscKey)) {
      ++start_;
      key = kEscKey;
    }
    noteQuiet();
    return key;
  }

 private:
  std::optional<std::string> takeLine() {
    for (;;) {
      throwIfInterrupted();
      std::size_t end = buffer_.find('\n', start_);
      if (end != std::string::npos) {
        std::string line = buffer_.substr(start_, end - start_);
        start_ = end + 1;
        return line;
      }
      if (atEnd_) {
        if (start_ == buffer_.size()) return std::nullopt;
        std::string line = buffer_.substr(start_);
        start_ = buffer_.size();
        return line;
      }
      fill(true);
    }
  }

  // Only an ESC at the front of what is read is a key, and it stays until it is taken or a
  // line is read: with anything else there, or nothing after the end of the input, no poll
  // finds a key until a line is read.
  void noteQuiet() {
    const bool waiting = start_ < buffer_.size();
    const bool quiet = waiting ? buffer_[start_] != static_cast<char>(kEscKey) : atEnd_;
    setQuietUntil(quiet ? &detail::gPendingSignal : nullptr);
  }

  // Reads more input; without `wait` only when some is ready, so a poll never blocks.
  void fill(bool wait) {
    if (atEnd_) return;
    if (!wait && !waitReady(fd_, POLLIN, 0)) return;
    if (start_ > 0 && start_ == buffer_.size()) {
      buffer_.clear();
      start_ = 0;
    }
    char chunk[kBlock];
    // readSome waits also on a descriptor left non-blocking: a failure is the end.
    ssize_t got = readSome(fd_, chunk, sizeof chunk);
    if (got > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(got));
    } else {
      atEnd_ = true;
    }
  }

  int fd_;
  std::string buffer_;
  std::size_t start_ = 0;
  bool atEnd_ = false;
};

}  // namespace

BufferedFdSink::BufferedFdSink(int fd)
    : fd_(fd),
      buffer_(std::make_unique_for_overwrite<char[]>(kCapacity)),
      lastFlush_(coarseNow()) {}

void BufferedFdSink::makeRoom(std::size_t size) {
  flush();
  // A piece larger than the whole buffer (a long line) gets a buffer of its size.
  if (size > capacity_) {
    buffer_ = std::make_unique_for_overwrite<char[]>(size);
    capacity_ = size;
  }
}

void BufferedFdSink::write(std::string_view bytes) {
  put(bytes);
  // Line end or not: the catalogue's progress marks have none.
  if (coarseNow() - lastFlush_ >= kFlushInterval) flush();
}

void BufferedFdSink::writeLine(std::string_view row) {
  const std::size_t size = row.size() + 1;
  if (size > capacity_ - used_) makeRoom(size);
  char* out = buffer_.get() + used_;
  copyShort(out, row.data(), row.size());
  out[row.size()] = '\n';
  used_ += size;
  afterRow();
}

void BufferedFdSink::writeLine(std::string_view left, std::size_t blanks, std::string_view middle,
                               std::string_view right) {
  const std::size_t size = left.size() + blanks + middle.size() + right.size() + 1;
  if (size > capacity_ - used_) makeRoom(size);
  char* out = buffer_.get() + used_;
  // A listing row's left part is padded to a width under kPadRun: the blanks go down as one
  // run of a length known here, and its text over them, which saves a call per row.
  if (left.size() + blanks <= kPadRun && capacity_ - used_ >= kPadRun) {
    std::memset(out, ' ', kPadRun);
  } else {
    std::memset(out + left.size(), ' ', blanks);
  }
  copyShort(out, left.data(), left.size());
  out += left.size() + blanks;
  copyShort(out, middle.data(), middle.size());
  out += middle.size();
  copyShort(out, right.data(), right.size());
  out[right.size()] = '\n';
  used_ += size;
  afterRow();
}

void BufferedFdSink::afterRow() {
  if (++rowsUnclocked_ < kRowsPerClockRead) return;
  rowsUnclocked_ = 0;
  if (coarseNow() - lastFlush_ >= kFlushInterval) flush();
}

void BufferedFdSink::flush() {
  if (!stopped_ && used_ > 0) {
    int error = writeAll(fd_, std::string_view(buffer_.get(), used_));
    // A closed pipe stops the output quietly; what a stalled reader did not take on the way
    // out is dropped.
    if (error == EPIPE) {
      stopped_ = true;
    } else if (error != 0 && error != EINTR) {
      stopped_ = true;
      failure_ = error;
    }
  }
  used_ = 0;
  // A long line's buffer is not kept.
  if (capacity_ > kCapacity) {
    buffer_ = std::make_unique_for_overwrite<char[]>(kCapacity);
    capacity_ = kCapacity;
  }
  lastFlush_ = coarseNow();
}

namespace {

class SignalOnlyKeyboard : public Keyboard {
 public:
  SignalOnlyKeyboard() { setQuietUntil(&detail::gPendingSignal); }
  std::optional<std::string> readLine(std::string_view) override {
    throwIfInterrupted();
    return std::nullopt;
  }
  void discardTypedKeys() override {}
  void waitKey() override {}
  bool interactive() const override { return false; }

 protected:
  int takeKey() override {
    throwIfInterrupted();
    return kNoKey;
  }
};

}  // namespace

std::unique_ptr<Keyboard> makeSignalOnlyKeyboard() {
  return std::make_unique<SignalOnlyKeyboard>();
}

std::unique_ptr<Keyboard> makeStandardKeyboard(FileSystem& files, bool editing) {
  if (::isatty(STDIN_FILENO)) {
    return std::make_unique<TerminalKeyboard>(STDIN_FILENO, files, editing);
  }
  return std::make_unique<StreamKeyboard>(STDIN_FILENO);
}

}  // namespace transbas
