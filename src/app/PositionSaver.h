#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Saves the reading position while the line scrolls, on a thread of its
// own: with many thousand positions the settings file takes a good part of
// a second to read and write, and another copy may hold its save lock for
// seconds, none of which the line may wait for. The scrolling side only
// hands over a snapshot (the settings file, the text file, the position);
// the thread writes it through TPositionStore. A failed save is tried again
// at the next interval: the save at exit reports it.
//
// Every other save (a text replaced, the exit) runs on its caller's thread
// after Cancel, so that no older snapshot lands after it.
class TPositionSaver {
 public:
  using TClock = std::chrono::steady_clock;

  // Interval: how often a scrolling text is saved.
  explicit TPositionSaver(TClock::duration Interval);
  // Waits for a save under way; one not started is dropped.
  ~TPositionSaver();
  TPositionSaver(const TPositionSaver&) = delete;
  TPositionSaver& operator=(const TPositionSaver&) = delete;

  // Called as the line scrolls: true when Pos in FileName is worth a save
  // now (it moved, and the last save of that file is an interval old). A
  // new file starts its interval now.
  bool Due(const std::string& FileName, int32_t Pos, TClock::time_point Now);
  // Saves Pos of FileName in IniName on the thread, replacing a snapshot
  // not yet saved.
  void Post(const std::string& IniName, const std::string& FileName, int32_t Pos);
  // Drops the snapshot not yet saved and waits for a save under way.
  void Cancel();
  // The caller saved Pos of FileName itself, at Now.
  void Saved(const std::string& FileName, int32_t Pos, TClock::time_point Now);
  // Waits until every snapshot posted is saved (or failed); for tests.
  void Flush();

 private:
  struct TSnapshot {
    std::string IniName;
    std::string FileName;
    int32_t Pos = 0;
  };
  void Run();

  // The scrolling side's own bookkeeping (one thread only).
  TClock::duration FInterval;
  std::string FFile;
  int32_t FSaved = 0;
  TClock::time_point FSavedAt;

  std::mutex FLock;
  std::condition_variable FWake;  // a snapshot, or the end
  std::condition_variable FIdle;  // no snapshot and no save under way
  std::optional<TSnapshot> FPending;
  bool FBusy = false;
  bool FStop = false;
  std::thread FThread;  // started by the first Post
};
