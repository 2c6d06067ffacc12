#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "control/posix_terminal.h"

namespace transbas {
namespace {

// What the other end of the pipe can read now, without waiting.
std::string readable(int fd) {
  std::string out;
  struct pollfd ready {
    fd, POLLIN, 0
  };
  while (::poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN)) {
    char buffer[256];
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  return out;
}

TEST(BufferedFdSinkTest, MarksWithoutLineEndGoOutOnceFiftyMillisecondsHavePassed) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    using Clock = std::chrono::steady_clock;
    // Whether a write at `since` + the time passed can still be kept: on a busy machine the
    // 50 ms may be gone already.
    auto stillEarly = [](Clock::time_point since) {
      return Clock::now() - since < std::chrono::milliseconds(30);
    };
    auto start = Clock::now();
    BufferedFdSink sink(ends[1]);
    sink.write("Cataloging line numbers");
    sink.write("..");
    if (stillEarly(start)) {
      EXPECT_EQ(readable(ends[0]), "");  // kept for a later write
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(70));
    // Taken before the write that goes out, so that the time since that write is no more.
    start = Clock::now();
    sink.write(".");
    EXPECT_EQ(readable(ends[0]), "Cataloging line numbers...");
    sink.write("(");
    if (stillEarly(start)) {
      EXPECT_EQ(readable(ends[0]), "");
    }
    sink.flush();
    EXPECT_EQ(readable(ends[0]), "(");
  }
  ::close(ends[0]);
  ::close(ends[1]);
}

// Rows given in pieces (text, blanks, bar, text) come out as the pieces joined, whatever the
// width of the padded part (under, at and over the run the sink pads in one go) and wherever
// the buffer's end falls in them.
TEST(BufferedFdSinkTest, RowsInPiecesComeOutWhole) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::string expected;
  {
    BufferedFdSink sink(::fileno(file));
    for (std::size_t i = 0; i < 3000; ++i) {
      const std::string left(i % 71, static_cast<char>('A' + i % 26));
      const std::size_t blanks = (i * 7) % 31;
      const std::string right(i % 53, 'z');
      sink.writeLine(left, blanks, "\xE2\x94\x82", right);
      expected.append(left).append(blanks, ' ').append("\xE2\x94\x82").append(right) += '\n';
    }
  }
  std::string written(expected.size() + 1, '\0');
  std::rewind(file);
  written.resize(std::fread(written.data(), 1, written.size(), file));
  std::fclose(file);
  EXPECT_EQ(written, expected);
}

}  // namespace
}  // namespace transbas
