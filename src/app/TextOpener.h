#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "books/BookFile.h"
#include "text/TextFile.h"

// Reads a text file on a thread of its own, so that the window goes on
// painting and answering keys while a large book is read. One read at a
// time: the reading side (the UI thread) starts a read, may cancel it, and
// takes its result once the thread has said it is done; nothing of the
// open text is touched until then, so a read that fails or is cancelled
// leaves the text, its position and the settings as they were.
class TTextOpener {
 public:
  using TClock = std::chrono::steady_clock;
  // Called on the reading thread when a read has ended, with its number:
  // it must only hand the news on (post a message).
  using TDoneEvent = std::function<void(uint32_t Number)>;

  explicit TTextOpener(TDoneEvent OnDone);
  // Cancels a read under way and waits for its thread.
  ~TTextOpener();
  TTextOpener(const TTextOpener&) = delete;
  TTextOpener& operator=(const TTextOpener&) = delete;

  // Starts reading FileName as Request asks; a read under way is cancelled
  // and its thread waited for first. Returns the new read's number.
  uint32_t Start(const std::string& FileName, const TDecodeRequest& Request);
  // A read has been started and its result not yet taken or cancelled.
  bool Busy() const { return FBusy; }
  // The number of the read under way (or last started).
  uint32_t Number() const { return FNumber; }
  const std::string& FileName() const { return FFileName; }
  // How far the read under way has got, 0 to 100.
  int32_t Percent() const { return FProgress ? FProgress->Percent() : 0; }
  // How long the read under way has been running.
  TClock::duration Elapsed(TClock::time_point Now) const { return Now - FStarted; }
  // Stops the read under way: the thread stops at the reader's next check
  // and its result is dropped. Does not wait.
  void Cancel();
  // The result of read Number once its done event came: the text, or the
  // failure rethrown. Waits for the thread to end (it has, but for its
  // return). Only for the read under way, once.
  TDecodedText Take();
  // Frees what a cancelled read left once its done event came.
  void Discard();

 private:
  void Join();

  TDoneEvent FOnDone;
  std::thread FThread;
  // Written by the thread before its done event, read after the join.
  TDecodedText FResult;
  std::exception_ptr FError;
  std::unique_ptr<TReadProgress> FProgress;
  std::string FFileName;
  uint32_t FNumber = 0;
  bool FBusy = false;
  TClock::time_point FStarted;
};
