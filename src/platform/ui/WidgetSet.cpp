#include "platform/ui/WidgetSet.h"

#include <atomic>

#include "platform/gfx/FontEngine.h"
#include "platform/os/Messages.h"
#include "platform/ui/Guarded.h"

namespace {
// Read from the posting threads through the wake-up hook, so it is atomic.
std::atomic<TWidgetSet*> GWidgetSet{nullptr};
}  // namespace

void SetWidgetSet(TWidgetSet* WidgetSet) {
  GWidgetSet.store(WidgetSet);
  SetFontProblemReporter(WidgetSet != nullptr ? ReportLater : nullptr);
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
