/*
 * Thin POSIX wrappers: file status and identity stamps, capped reads of regular files, path tests,
 * folder creation and a copy made only when the target is absent. Both readers open through
 * TOpenRegular, which refuses anything but a regular file and closes the descriptor on every
 * return. They fill the caller's stamp from the fstat of the opened descriptor, so it describes
 * the file actually read, not whatever the name points to later. Failures come back as nullopt,
 * false or an empty string, never as exceptions.
 */
#include "platform/os/FileSystem.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/os/Paths.h"

namespace {

int64_t Nanoseconds(const struct timespec& t) {
  // Example: 2 s and 5 ns give 2000000005.
  return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

TFileStamp StampOf(const struct stat& st) {
  // Device, inode, size, mtime and ctime together: a change in any one shows the file was replaced
  // or rewritten.
  return {uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size), Nanoseconds(st.st_mtim),
          Nanoseconds(st.st_ctim)};
}

bool IsAbsolute(const char* Path) {
  return Path != nullptr && Path[0] == '/';
}

}  // namespace

TStatResult GetFileInfo(const std::string& Path, TFileInfo& Info) {
  struct stat st;
  // ENOENT or ENOTDIR (a parent that is a file) is srMissing; any other error, such as EACCES, is
  // srFailed. Info is filled only on srFound.
  if (stat(Path.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? srMissing : srFailed;
  Info.Stamp = StampOf(st);
  Info.IsRegular = S_ISREG(st.st_mode);
  Info.IsDirectory = S_ISDIR(st.st_mode);
  Info.Mode = uint32_t(st.st_mode & 07777);
  Info.Uid = uint32_t(st.st_uid);
  Info.Gid = uint32_t(st.st_gid);
  return srFound;
}

std::optional<int64_t> RegularFileSize(const std::string& Path) {
  struct stat st;
  if (stat(Path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return int64_t(st.st_size);
}

namespace {

// A regular file opened for reading, closed when it goes; Fd is -1 when the
// name is no regular file that can be opened.
struct TOpenRegular {
  int Fd = -1;
  struct stat St {};

  explicit TOpenRegular(const std::string& FileName) {
    // Non-blocking: a FIFO put where the file was must not hang the reader.
    Fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A name that opens but is a FIFO, folder or device counts as unopenable.
    if (Fd >= 0 && (fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode))) {
      close(Fd);
      Fd = -1;
    }
  }
  ~TOpenRegular() {
    if (Fd >= 0) close(Fd);
  }
  TOpenRegular(const TOpenRegular&) = delete;
  TOpenRegular& operator=(const TOpenRegular&) = delete;
};

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& FileName, TFileStamp& Stamp,
                                         int64_t MaxSize) {
  const TOpenRegular file(FileName);
  if (file.Fd < 0) return std::nullopt;
  const int fd = file.Fd;
  const struct stat& st = file.St;
  // An oversized file is refused before any buffer is allocated.
  if (st.st_size > MaxSize) return std::nullopt;
  Stamp = StampOf(st);
  std::string data;
  data.resize(size_t(st.st_size));
  size_t got = 0;
  for (;;) {
    // Once the size that fstat gave is read, the read that finds the end
    // (or what was appended since) goes to a small buffer, not to 64 KiB
    // of string zeroed for it.
    char more[4096];
    // The loop runs until read returns 0, so bytes appended after fstat are still taken; the cap
    // is checked after every read, so growth past MaxSize fails. A file that shrank is trimmed by
    // the final resize.
    const bool full = got == data.size();
    const ssize_t n =
        full ? read(fd, more, sizeof more) : read(fd, data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    if (full) data.append(more, size_t(n));
    got += size_t(n);
    if (got > uint64_t(MaxSize)) return std::nullopt;
  }
  data.resize(got);
  return data;
}

std::optional<std::string> ReadFileStart(const std::string& FileName, TFileStamp& Stamp,
                                         int64_t MaxSize) {
  const TOpenRegular file(FileName);
  if (file.Fd < 0) return std::nullopt;
  const int fd = file.Fd;
  const struct stat& st = file.St;
  Stamp = StampOf(st);
  std::string data;
  // Growth after fstat is ignored here. Example: a 10000-byte file with MaxSize 4096 yields its
  // first 4096 bytes.
  data.resize(size_t(std::min<int64_t>(st.st_size, MaxSize)));
  size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = read(fd, data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += size_t(n);
  }
  data.resize(got);
  return data;
}

int64_t WallClockNs() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

bool IsSymbolicLink(const std::string& Path) {
  struct stat st;
  return lstat(Path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<std::string> RealPath(const std::string& Path) {
  // With a null buffer realpath allocates the result, which is freed once copied.
  char* real = realpath(Path.c_str(), nullptr);
  if (!real) return std::nullopt;
  std::string out = real;
  std::free(real);
  return out;
}

std::string FolderOf(const std::string& FileName) {
  // Built by appending: GCC 12 at -O3 takes assigning or prefixing a
  // literal here for an overlapping copy (a false -Wrestrict).
  std::string dir = ExtractFileDir(FileName);
  // An empty folder becomes "./", and the result always ends in "/".
  if (dir.empty()) dir.push_back('.');
  if (dir.back() != '/') dir.push_back('/');
  return dir;
}

TPathState PathState(const std::string& Path) {
  if (access(Path.c_str(), F_OK) == 0) return psExists;
  // Other errors, such as EACCES on a parent, give psUnknown, so absence is told apart from not
  // knowing.
  return errno == ENOENT ? psMissing : psUnknown;
}

bool FileWritable(const std::string& File) {
  return access(File.c_str(), W_OK) == 0;
}

bool CanWrite(const std::string& Path, bool AsFolder) {
  const int mode = AsFolder ? W_OK | X_OK : W_OK;
  // AT_EACCESS checks with the effective IDs; a folder also needs search permission before entries
  // can be made in it. An empty path tests the current folder.
  return faccessat(AT_FDCWD, Path.empty() ? "." : Path.c_str(), mode, AT_EACCESS) == 0;
}

std::string HomeFolderOfUser() {
  std::vector<char> buffer(4096);
  passwd entry;
  passwd* found = nullptr;
  // Only an absolute home is used; an entry too large for the buffer gives an empty string.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && IsAbsolute(found->pw_dir))
    return found->pw_dir;
  return {};
}

bool MakeFolders(const std::string& Folder) {
  // Starting the search at 1 skips the root slash. For "/a/b" the loop makes "/a", then "/a/b",
  // each 0700, accepting ones that exist.
  for (size_t slash = Folder.find('/', 1);; slash = Folder.find('/', slash + 1)) {
    const std::string part = Folder.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st;
  // EEXIST also passes for a file of that name, so only this check confirms a folder.
  return stat(Folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void CopyFileIfMissing(const std::string& From, const std::string& To) {
  // psUnknown leaves To alone as well.
  if (PathState(To) != psMissing) return;
  std::ifstream in(From, std::ios::binary);
  if (!in) return;
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return;
  // The pid keeps two copies from writing the same temporary file.
  const std::string temp = To + ".new-" + std::to_string(getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
    out.flush();
    if (!out) {
      unlink(temp.c_str());
      return;
    }
  }
  // Not over a file another copy made meanwhile.
  if (link(temp.c_str(), To.c_str()) != 0) {
    // Nothing to do: that copy's file is as good.
  }
  // After a link, both names share the data, so removing the temporary one leaves To. If To
  // appeared meanwhile, link fails and the copy is simply dropped.
  unlink(temp.c_str());
}
