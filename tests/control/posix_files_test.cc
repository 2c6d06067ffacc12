#include "control/posix_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <fstream>

#include "base/errors.h"
#include "harness/files.h"

namespace transbas {
namespace {

class PosixFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir((root_ + "/Progs").c_str(), 0755), 0);
    write(root_ + "/Progs/hello.bas", "10 PRINT\n");
  }

  static void write(const std::string& path, const std::string& bytes) {
    harness::writeFile(path, bytes);
  }
  static std::string read(const std::string& path) { return harness::readFile(path); }

  harness::TempDir directory_;
  const std::string root_ = directory_.path().string();
  PosixFileSystem files_;
};

TEST_F(PosixFilesTest, NamesAreFoundRegardlessOfCase) {
  EXPECT_EQ(resolvePath(root_ + "/PROGS/HELLO.BAS"), root_ + "/Progs/hello.bas");
  EXPECT_EQ(resolvePath(root_ + "\\PROGS\\HELLO.BAS"), root_ + "/Progs/hello.bas");
  EXPECT_EQ(resolvePath(root_ + "/PROGS/NEW.SBA"), root_ + "/Progs/NEW.SBA");
  EXPECT_EQ(resolvePath(root_ + "/PROGS/"), root_ + "/Progs/");
  write(root_ + "/Progs/HELLO.bas", "exact");
  EXPECT_EQ(resolvePath(root_ + "/Progs/hello.BAS"), root_ + "/Progs/HELLO.bas");  // byte order
  EXPECT_EQ(resolvePath(root_ + "/Progs/hello.bas"), root_ + "/Progs/hello.bas");  // exact first
}

TEST_F(PosixFilesTest, ReadsAndCreatesThroughResolvedNames) {
  auto reader = files_.openForReading(root_ + "/PROGS/HELLO.BAS");
  std::string line;
  ASSERT_TRUE(reader->readLine(line));
  EXPECT_EQ(line, "10 PRINT");
  auto writer = files_.create(root_ + "/PROGS/HELLO.SBA");
  writer->writeLine("10 PRINT");
  writer->close();
  EXPECT_EQ(read(root_ + "/Progs/HELLO.SBA"), "10 PRINT\r\n");
  EXPECT_TRUE(files_.sameFile(root_ + "/PROGS/HELLO.BAS", root_ + "/Progs/hello.bas"));
  EXPECT_FALSE(files_.sameFile(root_ + "/PROGS/HELLO.BAS", root_ + "/PROGS/HELLO.SBA"));
  EXPECT_FALSE(files_.sameFile(root_ + "/PROGS/NONE.BAS", root_ + "/PROGS/NONE.BAS"));
}

TEST_F(PosixFilesTest, FailuresNameWhatFailed) {
  struct Case {
    std::string name;
    bool create;
    ErrorKind kind;
  } cases[] = {
      {root_ + "/PROGS/MISSING.BAS", false, ErrorKind::kFileNotFound},
      {root_ + "/NODIR/MISSING.BAS", false, ErrorKind::kPathNotFound},
      {root_ + "/PROGS", false, ErrorKind::kIsDirectory},
      {root_ + "/NODIR/OUT.SBA", true, ErrorKind::kPathNotFound},
  };
  for (const auto& c : cases) {
    try {
      if (c.create) {
        files_.create(c.name);
      } else {
        files_.openForReading(c.name);
      }
      ADD_FAILURE() << c.name;
    } catch (const RunError& error) {
      EXPECT_EQ(error.kind, c.kind) << c.name;
      EXPECT_EQ(error.subject, c.name);
    }
  }
}

TEST_F(PosixFilesTest, DiskFullIsReportedOnClose) {
  ASSERT_EQ(::symlink("/dev/full", (root_ + "/full.sba").c_str()), 0);
  auto writer = files_.create(root_ + "/full.sba");
  writer->writeLine("10 PRINT");
  try {
    writer->close();
    FAIL();
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind, ErrorKind::kDiskFull);
  }
}

// A file size limit makes the kernel take part of a block and then refuse, as a disk that
// fills up does: the file is cut back to its last whole line.
TEST_F(PosixFilesTest, FailedWriteLeavesOnlyWholeLines) {
  const std::string path = root_ + "/limited.sba";
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {150500, 150500};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      auto writer = files_.create(path);
      for (int i = 0; i < 1000; ++i) writer->writeLine(std::string(998, 'A'));
      writer->close();
    } catch (const RunError&) {
      ::_exit(0);
    }
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write must be reported";
  std::string bytes = read(path);
  EXPECT_GT(bytes.size(), 0u);
  EXPECT_LE(bytes.size(), 150500u);
  EXPECT_EQ(bytes.size() % 1000, 0u) << bytes.size();
}

TEST_F(PosixFilesTest, ListsMatchingEntriesSorted) {
  write(root_ + "/Progs/b.BAS", "");
  write(root_ + "/Progs/c.txt", "");
  ASSERT_EQ(::mkdir((root_ + "/Progs/old.bas").c_str(), 0755), 0);
  auto entries = files_.list(root_ + "/PROGS/", "*.BAS");
  ASSERT_TRUE(entries);
  std::vector<std::string> names;
  for (const auto& entry : *entries) names.push_back(entry.name + (entry.isDirectory ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"b.BAS", "hello.bas", "old.bas/"}));
  EXPECT_FALSE(files_.list(root_ + "/NODIR/", "*"));
}

TEST(PrinterPortTest, MissingDeviceIsUnavailableAndNeverCreated) {
  PosixPrinterPort missing("/tmp/transbas-no-such-dir/lp0", true);
  EXPECT_THROW(missing.open(), RunError);
  PosixPrinterPort device("/tmp/transbas-no-lp0-here", false);
  try {
    device.open();
    FAIL();
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind, ErrorKind::kDeviceUnavailable);
  }
  EXPECT_NE(::access("/tmp/transbas-no-lp0-here", F_OK), 0);
}

}  // namespace
}  // namespace transbas
