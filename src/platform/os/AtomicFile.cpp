#include "platform/os/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/os/Paths.h"

namespace {

// The process's file-creation mask, read without changing it (umask() would
// briefly change it for every thread).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 022;
}

std::string TempPrefix(const std::string& Target) {
  std::string prefix = ".";
  prefix.append(ExtractFileName(Target));
  prefix.append(".tmp-");
  return prefix;
}

constexpr time_t FreshTempSeconds = 10;
constexpr time_t StaleTempSeconds = 3600;

bool IsOurTempName(const std::string& Prefix, const char* Name) {
  if (std::strncmp(Name, Prefix.c_str(), Prefix.size()) != 0) return false;
  const char* p = Name + Prefix.size();
  const char* digits = p;
  while (*p >= '0' && *p <= '9') ++p;
  return p != digits && p - digits <= 9 && *p == '-' && std::strlen(p + 1) == 6;
}

bool IsStaleTemp(const std::string& Path) {
  const int fd = open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool stale = false;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) {
    const time_t age = time(nullptr) - st.st_mtime;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
      stale = age > FreshTempSeconds;
    else if (errno != EWOULDBLOCK)
      stale = age > StaleTempSeconds;
  }
  close(fd);  // also lets go of the lock
  return stale;
}

}  // namespace

void RemoveStaleTemps(const std::string& Folder, const std::string& Target) {
  DIR* d = opendir(Folder.c_str());
  if (d == nullptr) return;
  const std::string prefix = TempPrefix(Target);
  while (const dirent* e = readdir(d)) {
    if (!IsOurTempName(prefix, e->d_name)) continue;
    const std::string path = Folder + e->d_name;
    if (IsStaleTemp(path)) unlink(path.c_str());
  }
  closedir(d);
}

bool ReplaceFileAtomically(const std::string& Target, const std::string& Data,
                           const TFileInfo* Old) {
  const std::string dir = FolderOf(Target);
  std::string name = dir;
  name.append(TempPrefix(Target));
  name.append(std::to_string(getpid()));
  name.append("-XXXXXX");
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // Held until the file is renamed or removed: it tells a cleaner that
  // the file is being written. A file system that cannot lock leaves the
  // cleaner to go by age.
  flock(fd, LOCK_EX | LOCK_NB);

  bool ok = true;
  const char* p = Data.data();
  size_t left = Data.size();
  while (ok && left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) {
      p += n;
      left -= size_t(n);
    }
  }
  if (ok && Old) {
    if (fchown(fd, uid_t(Old->Uid), gid_t(Old->Gid)) != 0) {
      // Only a privileged user may give a file away; the owner stays ours.
    }
    ok = fchmod(fd, mode_t(Old->Mode & 07777)) == 0;
  } else if (ok) {
    ok = fchmod(fd, 0666 & ~CurrentUmask()) == 0;
  }
  ok = ok && fsync(fd) == 0;
  ok = ok && rename(name.c_str(), Target.c_str()) == 0;
  if (!ok) unlink(name.c_str());
  // The data reached the disk with fsync; closing reports nothing new.
  close(fd);
  if (!ok) return false;
  // Make the rename itself durable.
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  RemoveStaleTemps(dir, Target);
  return true;
}
