/*
 * Saves the reading position in the background. Due, called on the scrolling thread, decides when
 * a save is worth it, and Post hands a snapshot to a worker thread that the first Post starts. Run
 * writes each snapshot through TPositionStore. FPending holds one snapshot at most, so a newer
 * Post replaces one not yet written. FBusy and FIdle let Cancel and Flush wait for a write under
 * way.
 */
#include "app/PositionSaver.h"

#include "app/PositionStore.h"

TPositionSaver::TPositionSaver(TClock::duration Interval) : FInterval(Interval) {}

TPositionSaver::~TPositionSaver() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FStop = true;
    FPending.reset();
  }
  FWake.notify_all();
  if (FThread.joinable()) FThread.join();
}

bool TPositionSaver::Due(const std::string& FileName, int32_t Pos, TClock::time_point Now) {
  // Switching files reports no save; Saved restarts the bookkeeping so the new file waits a full
  // interval.
  if (FFile != FileName) {
    Saved(FileName, Pos, Now);
    return false;
  }
  if (Pos == FSaved || Now - FSavedAt < FInterval) return false;
  FSaved = Pos;
  FSavedAt = Now;
  return true;
}

void TPositionSaver::Saved(const std::string& FileName, int32_t Pos, TClock::time_point Now) {
  FFile = FileName;
  FSaved = Pos;
  FSavedAt = Now;
}

void TPositionSaver::Post(const std::string& IniName, const std::string& FileName, int32_t Pos) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FPending = TSnapshot{IniName, FileName, Pos};
    if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
  }
  FWake.notify_one();
}

void TPositionSaver::Cancel() {
  std::unique_lock<std::mutex> lock(FLock);
  FPending.reset();
  FIdle.wait(lock, [this] { return !FBusy; });
}

void TPositionSaver::Flush() {
  std::unique_lock<std::mutex> lock(FLock);
  FIdle.wait(lock, [this] { return !FBusy && !FPending; });
}

void TPositionSaver::Run() {
  std::unique_lock<std::mutex> lock(FLock);
  for (;;) {
    FWake.wait(lock, [this] { return FStop || FPending.has_value(); });
    // Checked first, so a stop set by the destructor ends the thread even with a snapshot posted.
    if (FStop) return;
    const TSnapshot job = std::move(*FPending);
    FPending.reset();
    FBusy = true;
    // The slow file write runs unlocked, so Post and Cancel do not wait for it.
    lock.unlock();
    try {
      TPositionStore(job.IniName).WritePosition(job.FileName, job.Pos);
    } catch (...) {
      // Tried again at the next interval; the save at exit reports it.
    }
    lock.lock();
    FBusy = false;
    FIdle.notify_all();
  }
}
