#pragma once

#include <cstdint>
#include <string>

// The advisory save lock of a settings file: a lock on ".<name>.lock" beside
// it. Every copy of the program saves under it, re-reading the file once it
// holds the lock, so that the changes of copies saving at the same moment
// add up instead of the last rename winning. The lock goes with the process,
// so a killed copy never blocks the others.
//
// The wait is bounded: after WaitMs the save goes on without the lock and
// says so on standard error, as a hung copy must not keep the others from
// ending. A lock file that cannot be made or opened (another user's folder),
// or a file system without locks, also leaves the save unlocked.
class TSaveLock {
 public:
  TSaveLock(const std::string& FileName, int32_t WaitMs);
  ~TSaveLock();
  TSaveLock(const TSaveLock&) = delete;
  TSaveLock& operator=(const TSaveLock&) = delete;

  bool Held() const { return FHandle >= 0; }

 private:
  int FHandle = -1;
};
