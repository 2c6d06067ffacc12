// Files and directories for the tests of the real program from outside.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace transbas::harness {

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);
// The lines of a file the program wrote, each without its CR LF; bytes after the last CR LF
// (a line left unfinished) are not a line.
std::vector<std::string> crlfLines(const std::string& bytes);

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace transbas::harness
