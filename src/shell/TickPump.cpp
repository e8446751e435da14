#include "shell/TickPump.h"

#include "platform/os/MMSystem.h"

TTickPump::TTickPump(std::function<void()> Run) : FRun(std::move(Run)) {
  if (const int timers = GetTimerDescriptor(); timers >= 0) {
    FNotifier = std::make_unique<QSocketNotifier>(timers, QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { FRun(); });
  }
  FRelease.setSingleShot(true);
  FRelease.setTimerType(Qt::PreciseTimer);
  // The ticks run with the notifier still off: the frame they show mostly
  // holds them again, and each switch of a notifier makes the event
  // dispatcher wake itself for one more round of its loop.
  QObject::connect(&FRelease, &QTimer::timeout, [this] {
    FRun();
    if (!Held()) Release();
  });
}

void TTickPump::Hold(int64_t AfterNs, int64_t LimitNs) {
  if (FNotifier == nullptr) return;
  const int64_t now = TimerClockNanos();
  const int64_t wake = NextTimerDeadline(now + AfterNs);
  // Nothing to hold where the tick to wait for is due already (the frame
  // took longer than a refresh), lies too far off, or has none before it.
  if (wake <= now || wake - now >= LimitNs || NextTimerDeadline(0) >= wake) {
    Release();
    return;
  }
  FNotifier->setEnabled(false);
  // Qt's timers count whole milliseconds: rounded up, the release comes at
  // the tick or just after it, never before.
  FRelease.start(int((wake - now + 999'999) / 1'000'000));
}

void TTickPump::CatchUp() {
  if (!Held()) return;
  Release();
  FRun();
}

void TTickPump::Release() {
  FRelease.stop();
  if (FNotifier != nullptr) FNotifier->setEnabled(true);
}
