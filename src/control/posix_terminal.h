// Standard input, output and error of the real program, and its signals.
#pragma once

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "control/files.h"
#include "control/keyboard.h"
#include "control/short_copy.h"
#include "control/sink.h"

namespace transbas {

// A file descriptor as the console's sink: output is kept and written in large blocks, at
// every flush, and by the first write that comes 50 ms or more after the last hand-over (for
// rows, by the first of 32 rows that does), so that a person watching sees the listing and
// the progress marks advance while a stage writes. The first failed write stops the
// output; the run goes on and asks failure() at its end. A closed pipe is no failure.
class BufferedFdSink : public OutputSink {
 public:
  explicit BufferedFdSink(int fd);
  ~BufferedFdSink() override { flush(); }
  void write(std::string_view bytes) override;
  void writeRowPart(std::string_view bytes) override { put(bytes); }
  void writeLine(std::string_view row) override;
  void writeLine(std::string_view left, std::size_t blanks, std::string_view middle,
                 std::string_view right) override;
  void flush() override;
  // The errno of the write that stopped the output, or 0.
  int failure() const { return failure_; }

 private:
  static constexpr std::size_t kCapacity = 64 * 1024;
  // Rows come by the million and each takes a fraction of a microsecond: the clock is read at
  // every 32nd. A wait for input flushes first.
  static constexpr int kRowsPerClockRead = 32;
  // The widest padded left part of a row that is padded in one fixed run.
  static constexpr std::size_t kPadRun = 64;

  // Appends `bytes`, handing the buffer on first when they do not fit.
  void put(std::string_view bytes) {
    if (bytes.size() > capacity_ - used_) makeRoom(bytes.size());
    copyShort(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  void makeRoom(std::size_t size);
  // Hands the buffer on when the time has come.
  void afterRow();

  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = kCapacity;
  std::size_t used_ = 0;
  std::chrono::nanoseconds lastFlush_;  // on the coarse monotonic clock
  int rowsUnclocked_ = 0;
  bool stopped_ = false;
  int failure_ = 0;
};

// The keyboard on standard input: a terminal's keys polled in non-canonical mode (the mode
// is restored when the keyboard is destroyed), or the bytes of a file or pipe, where only an
// ESC byte at the front counts as a key. With `editing`, the answers at a terminal are typed
// with the line editor, whose Tab completes names in `files`; without, the terminal's own
// line mode takes them, and the bytes of the keys that edit nothing are dropped.
std::unique_ptr<Keyboard> makeStandardKeyboard(FileSystem& files, bool editing);

// A keyboard with no keys, for runs that ask nothing (the command line): no Esc is ever
// taken, but a signal still ends the run at the next poll.
std::unique_ptr<Keyboard> makeSignalOnlyKeyboard();

}  // namespace transbas
