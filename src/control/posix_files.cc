#include "control/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/errors.h"

namespace transbas {
namespace {

bool exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The entry of `directory` that `component` names, found regardless of letter case.
std::string matchComponent(const std::string& directory, const std::string& component) {
  if (component == "." || component == ".." || exists(directory + component)) return component;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return component;
  std::string best;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (sameIgnoringCase(name, component) && (best.empty() || name < best)) best = name;
  }
  ::closedir(dir);
  return best.empty() ? component : best;
}

std::string errnoText(int error) {
  return std::strerror(error);
}

ErrorKind openErrorKind(int error, const std::string& path) {
  switch (error) {
    case ENOENT: {
      std::size_t slash = path.find_last_of('/');
      if (slash == std::string::npos) return ErrorKind::kFileNotFound;
      return exists(path.substr(0, slash + 1)) ? ErrorKind::kFileNotFound
                                               : ErrorKind::kPathNotFound;
    }
    case ENOTDIR:
      return ErrorKind::kPathNotFound;
    case EISDIR:
      return ErrorKind::kIsDirectory;
    case EACCES:
    case EPERM:
    case EROFS:
      return ErrorKind::kPermissionDenied;
    case ENOSPC:
      return ErrorKind::kDiskFull;
    default:
      return ErrorKind::kReadFault;
  }
}

void throwOpenError(int error, const std::string& name, const std::string& path) {
  ErrorKind kind = openErrorKind(error, path);
  bool plain = kind != ErrorKind::kReadFault;
  throw RunError(kind, name, plain ? std::string() : errnoText(error));
}

// Writes all of `bytes` to `fd`, resuming after signals and partial writes; returns 0 or the
// failure's errno, with *written the bytes that did reach the file.
int writeAll(int fd, std::string_view bytes, std::size_t* written = nullptr) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (written) *written = done;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  if (written) *written = done;
  return 0;
}

class PosixReader : public ChunkedLineReader {
 public:
  PosixReader(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~PosixReader() override { close(); }
  void close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 protected:
  std::size_t readChunk(char* buffer, std::size_t capacity) override {
    if (fd_ < 0) return 0;
    for (;;) {
      ssize_t got = ::read(fd_, buffer, capacity);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno == EINTR) continue;
      if (errno == EISDIR) throw RunError(ErrorKind::kIsDirectory, name_);
      throw RunError(ErrorKind::kReadFault, name_, errnoText(errno));
    }
  }

 private:
  int fd_;
  std::string name_;
};

[[noreturn]] void throwWriteError(int error, const std::string& name) {
  if (error == ENOSPC || error == EDQUOT) throw RunError(ErrorKind::kDiskFull, name);
  throw RunError(ErrorKind::kWriteFault, name, errnoText(error));
}

class PosixWriter : public ChunkedLineWriter {
 public:
  PosixWriter(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~PosixWriter() override { closeQuietly(); }

 protected:
  void writeChunk(std::string_view bytes) override {
    std::size_t written = 0;
    int error = writeAll(fd_, bytes, &written);
    if (error == 0) {
      size_ += static_cast<off_t>(written);
      return;
    }
    // A full disk can take part of a block: cut the file back to its last whole line, so
    // that it never ends inside one.
    std::size_t whole = bytes.substr(0, written).rfind("\r\n");
    off_t keep = size_ + (whole == std::string_view::npos ? 0 : static_cast<off_t>(whole + 2));
    if (static_cast<off_t>(written) + size_ != keep) (void)::ftruncate(fd_, keep);
    throwWriteError(error, name_);
  }
  void closeTarget() override {
    int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) throwWriteError(errno, name_);
  }

 private:
  int fd_;
  std::string name_;
  off_t size_ = 0;  // bytes of whole blocks written so far
};

class DeviceSink : public OutputSink {
 public:
  DeviceSink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~DeviceSink() override {
    if (fd_ >= 0) ::close(fd_);
  }
  void write(std::string_view bytes) override {
    if (fd_ < 0) return;
    if (int error = writeAll(fd_, bytes)) {
      throw RunError(ErrorKind::kDeviceFault, name_, errnoText(error));
    }
  }
  void flush() override {}
  void close() override {
    int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
      throw RunError(ErrorKind::kDeviceFault, name_, errnoText(errno));
    }
  }

 private:
  int fd_;
  std::string name_;
};

}  // namespace

std::string resolvePath(const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string resolved;
  std::size_t start = 0;
  if (!path.empty() && path[0] == '/') {
    resolved.push_back('/');
    start = 1;
  }
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string component =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!component.empty()) resolved += matchComponent(resolved, component);
    if (slash == std::string::npos) break;
    if (!component.empty()) resolved += '/';
    start = slash + 1;
  }
  return resolved;
}

std::unique_ptr<LineReader> PosixFileSystem::openForReading(const std::string& name) {
  std::string path = resolvePath(name);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throwOpenError(errno, name, path);
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    throw RunError(ErrorKind::kIsDirectory, name);
  }
  return std::make_unique<PosixReader>(fd, name);
}

std::unique_ptr<LineWriter> PosixFileSystem::create(const std::string& name) {
  std::string path = resolvePath(name);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throwOpenError(errno, name, path);
  return std::make_unique<PosixWriter>(fd, name);
}

bool PosixFileSystem::sameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  if (::stat(resolvePath(a).c_str(), &first) != 0) return false;
  if (::stat(resolvePath(b).c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool PosixFileSystem::isDirectory(const std::string& name) {
  struct stat info;
  return ::stat(resolvePath(name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::vector<DirectoryEntry>> PosixFileSystem::list(const std::string& directory,
                                                                 const std::string& pattern) {
  std::string path = directory.empty() ? std::string() : resolvePath(directory);
  if (!path.empty() && path.back() != '/') path += '/';
  DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
  if (!dir) return std::nullopt;
  std::vector<DirectoryEntry> entries;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == ".." || !wildcardMatch(pattern, name)) continue;
    struct stat info;
    bool isDirectory = ::stat((path + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    entries.push_back({name, isDirectory});
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return entries;
}

std::unique_ptr<OutputSink> PosixPrinterPort::open() {
  int flags = O_WRONLY | O_APPEND | O_CLOEXEC | (create_ ? O_CREAT : 0);
  int fd = ::open(path_.c_str(), flags, 0666);
  if (fd < 0) throw RunError(ErrorKind::kDeviceUnavailable, path_, errnoText(errno));
  return std::make_unique<DeviceSink>(fd, path_);
}

}  // namespace transbas
