#include <string>
#include <utility>

#include "app/CorvennaForm.h"
#include "platform/os/FileStream.h"
#include "platform/os/MMSystem.h"
#include "platform/os/Paths.h"
#include "platform/ui/Guarded.h"

namespace {

// How often the strip shows the progress of a read in the background.
constexpr uint32_t OpenProgressMs = 100;

// The progress timer's tick: only a post.
void OpenProgressProc(uint32_t, uint32_t, uintptr_t User, uintptr_t, uintptr_t) {
  PostMessage(HWND(User), WM_OPENPROGRESS, 0, 0);
}

}  // namespace

void TCorvennaForm::BeginOpenTextFile(const std::string& FileName, int32_t DefaultPos) {
  // A name that is no file has nothing to read: the window empties at once.
  if (!FileExists(FileName)) {
    OpenTextFile(FileName, DefaultPos);
    return;
  }
  if (FOpener == nullptr) {
    const HWND window = Handle();
    FOpener = std::make_unique<TTextOpener>(
        [window](uint32_t Number) { PostMessage(window, WM_TEXTOPENED, WPARAM(Number), 0); });
  }
  FOpenDefaultPos = DefaultPos;
  FOpenEncoding = ReadFileEncoding(FileName);
  FOpener->Start(FileName, TDecodeRequest{ScriptCodePage(), LocaleCodePage(),
                                          EncodingChoiceFromName(FOpenEncoding)});
  if (FOpenProgressTimer == 0)
    FOpenProgressTimer =
        timeSetEvent(OpenProgressMs, 0, OpenProgressProc, uintptr_t(Handle()), TIME_PERIODIC);
}

void TCorvennaForm::CancelOpen() {
  if (!Opening()) return;
  FOpener->Cancel();
  StopOpenProgress();
}

void TCorvennaForm::StopOpenProgress() {
  if (FOpenProgressTimer != 0) timeKillEvent(FOpenProgressTimer);
  FOpenProgressTimer = 0;
  InvalidateStatus();
}

void TCorvennaForm::TextOpened(uint32_t Number) {
  if (FOpener == nullptr || Number != FOpener->Number()) return;
  // A cancelled read is dropped.
  if (!FOpener->Busy()) {
    FOpener->Discard();
    return;
  }
  StopOpenProgress();
  const std::string file = FOpener->FileName();
  RunGuarded([&] {
    TDecodedText content = FOpener->Take();
    InstallOpenedFile(file, FOpenDefaultPos, FOpenEncoding, std::move(content));
  });
}

std::string TCorvennaForm::OpeningText() const {
  if (!Opening() || FOpener->Elapsed(TTextOpener::TClock::now()) < OpeningShownAfter) return {};
  return "Opening... " + std::to_string(FOpener->Percent()) + "%";
}
