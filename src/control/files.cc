#include "control/files.h"

#include <algorithm>
#include <cstring>

#include "base/basic_text.h"
#include "base/errors.h"

namespace transbas {
namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr char kCtrlZ = 26;

}  // namespace

void LineReader::throwLineTooLong() const {
  throw RunError(ErrorKind::kLineTooLong, name_, "longer than 16 MiB");
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
  // Iterative match with one backtrack point for the last *.
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || upperLetter(pattern[p]) == upperLetter(name[n]))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool LineReader::fill() {
  if (start_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + start_, end_ - start_);
    end_ -= start_;
    lineLimit_ -= start_;
    start_ = 0;
  }
  // A line longer than the buffer doubles it; a read never gets less room than a block.
  if (capacity_ - end_ < kBlock) {
    const std::size_t capacity = std::max(2 * capacity_, end_ + kBlock);
    auto larger = std::make_unique_for_overwrite<char[]>(capacity);
    if (end_ > 0) std::memcpy(larger.get(), buffer_.get(), end_);
    buffer_ = std::move(larger);
    capacity_ = capacity;
  }
  char* block = buffer_.get() + end_;
  const std::size_t got = readChunk(block, kBlock);
  if (got == 0) {
    atEnd_ = true;
    return false;
  }
  end_ += got;
  // Each block is searched once for the mark, not each line for itself; no line is taken from
  // behind it.
  if (const void* mark = std::memchr(block, kCtrlZ, got)) {
    lineLimit_ = static_cast<std::size_t>(static_cast<const char*>(mark) - buffer_.get());
    ctrlZ_ = true;
  } else {
    lineLimit_ = end_;
  }
  return true;
}

bool LineReader::nextLineAfterBlock(std::string_view& line) {
  for (;;) {
    const char* base = buffer_.get() + start_;
    const std::size_t available = lineLimit_ - start_;
    const void* found =
        scanned_ < available ? std::memchr(base + scanned_, '\n', available - scanned_) : nullptr;
    if (!found && !ctrlZ_ && !atEnd_) {
      if (available > kLongestLine + 1) throwLineTooLong();  // + 1: its CR
      scanned_ = available;
      fill();
      continue;
    }
    scanned_ = 0;
    if (!found && available == 0) {
      ctrlZ_ = false;
      atEnd_ = true;
      return false;
    }
    // The line ends at its line end, or it is the last one: before a Ctrl-Z (the rest of the
    // file is gone) or at the end of the file.
    std::size_t length =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - base) : available;
    start_ += found ? length + 1 : length;
    if (length > 0 && base[length - 1] == '\r') --length;
    if (length > kLongestLine) throwLineTooLong();
    line = std::string_view(base, length);
    if (found || !ctrlZ_) return true;
    // After the mark no line is read, and an empty piece before it is no line.
    ctrlZ_ = false;
    atEnd_ = true;
    lineLimit_ = start_;
    return length > 0;
  }
}

void LineWriter::throwClosed() {
  throw RunError(ErrorKind::kWriteFault, "", "file already closed");
}

void LineWriter::flushBuffer() {
  if (used_ == 0) return;
  // Emptied first: a failed write is not tried again with the same lines.
  const std::size_t pending = used_;
  used_ = 0;
  lastStart_ = 0;
  writeChunk(std::string_view(buffer_.get(), pending));
}

void LineWriter::makeRoom(std::size_t size) {
  if (closed_) throwClosed();
  flushBuffer();
  if (size > capacity_) {
    buffer_ = std::make_unique_for_overwrite<char[]>(size);
    capacity_ = size;
  }
}

void LineWriter::shut() {
  closed_ = true;
  used_ = 0;
  capacity_ = 0;
}

void LineWriter::close() {
  if (closed_) return;
  try {
    flushBuffer();
  } catch (...) {
    shut();
    closeTarget();
    throw;
  }
  shut();
  closeTarget();
}

void LineWriter::discard() noexcept {
  if (discarded_) return;
  discarded_ = true;
  shut();
  discardTarget();
}

void LineWriter::closeQuietly() noexcept {
  if (closed_) return;
  try {
    flushBuffer();
  } catch (...) {
  }
  shut();
  try {
    closeTarget();
  } catch (...) {
  }
}

}  // namespace transbas
