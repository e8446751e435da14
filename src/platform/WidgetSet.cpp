#include "platform/WidgetSet.h"

#include <atomic>

#include "platform/Messages.h"

namespace {
// Read from the posting threads through the wake-up hook, so it is atomic.
std::atomic<TWidgetSet*> GWidgetSet{nullptr};
}  // namespace

void SetWidgetSet(TWidgetSet* WidgetSet) {
  GWidgetSet.store(WidgetSet);
  if (WidgetSet == nullptr) {
    SetPostedMessageWakeup(nullptr);
    return;
  }
  // The host learns of every post so it can drain the queue on its own thread.
  SetPostedMessageWakeup([WidgetSet] { WidgetSet->WakeUp(); });
}

TWidgetSet* WidgetSet() {
  return GWidgetSet.load();
}
