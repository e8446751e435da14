#include "platform/os/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/os/FileSystem.h"
#include "platform/os/Paths.h"

TSaveLock::TSaveLock(const std::string& FileName, int32_t WaitMs) {
  std::string lockName = FolderOf(FileName);
  lockName.append(".");
  lockName.append(ExtractFileName(FileName));
  lockName.append(".lock");
  int fd = open(lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  // A lock file of another user's, or a folder we cannot write: a read-only
  // descriptor locks as well; without any, the save goes on unlocked.
  if (fd < 0) fd = open(lockName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  using TClock = std::chrono::steady_clock;
  const auto deadline = TClock::now() + std::chrono::milliseconds(WaitMs);
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      FHandle = fd;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;  // no locks on this file system
    if (TClock::now() >= deadline) {
      std::fprintf(stderr, "%s is locked by another program; saving without waiting longer\n",
                   FileName.c_str());
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(fd);
}

TSaveLock::~TSaveLock() {
  if (FHandle >= 0) close(FHandle);
}
