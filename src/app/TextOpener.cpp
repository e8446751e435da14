/*
 * Runs one file read at a time on its own thread and hands back the decoded text or the thrown
 * failure. Start launches the thread, Cancel only flags its progress, and Take or Discard joins it
 * after the done event.
 */
#include "app/TextOpener.h"

#include <utility>

TTextOpener::TTextOpener(TDoneEvent OnDone) : FOnDone(std::move(OnDone)) {}

TTextOpener::~TTextOpener() {
  Cancel();
  Join();
}

void TTextOpener::Join() {
  if (FThread.joinable()) FThread.join();
}

uint32_t TTextOpener::Start(const std::string& FileName, const TDecodeRequest& Request) {
  // The old thread must end before its result fields are reset, and assigning a new thread over a
  // joinable one would terminate the program.
  Cancel();
  Join();
  FResult = TDecodedText{};
  FError = nullptr;
  // A fresh progress for each read: a cancelled one stays cancelled.
  FProgress = std::make_unique<TReadProgress>();
  FFileName = FileName;
  FBusy = true;
  FStarted = TClock::now();
  // Each read gets a new number, so a done event from an earlier read can be told apart and
  // ignored.
  const uint32_t number = ++FNumber;
  FThread = std::thread([this, number, FileName, Request, progress = FProgress.get()] {
    try {
      FResult = LoadTextFile(FileName, Request, progress);
    } catch (...) {
      FError = std::current_exception();
    }
    FOnDone(number);
  });
  return number;
}

void TTextOpener::Cancel() {
  if (FProgress) FProgress->Cancel();
  FBusy = false;
}

TDecodedText TTextOpener::Take() {
  Join();
  FBusy = false;
  if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
  return std::exchange(FResult, TDecodedText{});
}

void TTextOpener::Discard() {
  if (FBusy) return;
  Join();
  FResult = TDecodedText{};
  FError = nullptr;
}
