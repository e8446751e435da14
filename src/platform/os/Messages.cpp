#include "platform/os/Messages.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace {

struct TPostedMessage {
  HWND Window;
  uint32_t Msg;
  WPARAM WParam;
  LPARAM LParam;
};

// The registry of live targets and the queue of posted messages. Posting may
// happen on any thread, as the window system's does (a worker hands its
// result back this way), hence the lock; targets are made, destroyed and
// dispatched to on the user-interface thread.
struct TMessageQueue {
  std::mutex Lock;
  std::unordered_map<HWND, TMessageTarget*> Targets;
  HWND LastHandle = 0;
  std::deque<TPostedMessage> Queue;
  std::function<void()> Wakeup;
};

// Never destroyed: targets and posts may outlive any static destructor
// order (a form freed at exit, a worker posting its last result).
TMessageQueue& Queue() {
  static auto* queue = new TMessageQueue;
  return *queue;
}

}  // namespace

TMessageTarget::TMessageTarget() {
  auto& q = Queue();
  std::lock_guard lock(q.Lock);
  // Handles are not reused until the counter wraps, so a message posted to a
  // destroyed window cannot reach a newer one that got its handle.
  do {
    ++q.LastHandle;
  } while (q.LastHandle == 0 || q.Targets.contains(q.LastHandle));
  FHandle = q.LastHandle;
  q.Targets.emplace(FHandle, this);
}

TMessageTarget::~TMessageTarget() {
  auto& q = Queue();
  std::lock_guard lock(q.Lock);
  q.Targets.erase(FHandle);
  std::erase_if(q.Queue, [this](const TPostedMessage& m) { return m.Window == FHandle; });
}

bool PostMessage(HWND Window, uint32_t Msg, WPARAM WParam, LPARAM LParam) {
  auto& q = Queue();
  std::function<void()> wakeup;
  {
    std::lock_guard lock(q.Lock);
    if (Window == 0 || !q.Targets.contains(Window)) return false;
    q.Queue.push_back({Window, Msg, WParam, LParam});
    wakeup = q.Wakeup;
  }
  // Outside the lock: the host's wakeup may itself post or drain.
  if (wakeup) wakeup();
  return true;
}

int32_t ProcessPostedMessages() {
  auto& q = Queue();
  // Only what was queued when draining began: a handler that posts again
  // (or a timer posting faster than the handlers run) cannot keep this loop
  // from returning; the later posts wake the host again.
  std::deque<TPostedMessage> batch;
  {
    std::lock_guard lock(q.Lock);
    batch.swap(q.Queue);
  }
  int32_t count = 0;
  for (size_t i = 0; i < batch.size(); ++i) {
    const TPostedMessage& m = batch[i];
    TMessageTarget* target;
    {
      // Looked up for each message: an earlier handler may have destroyed it.
      std::lock_guard lock(q.Lock);
      auto it = q.Targets.find(m.Window);
      if (it == q.Targets.end()) continue;
      target = it->second;
    }
    TMessage message;
    message.Msg = m.Msg;
    message.WParam = m.WParam;
    message.LParam = m.LParam;
    try {
      target->Dispatch(message);
    } catch (...) {
      // The error goes on to the message loop; the messages behind it stay
      // queued, in order, ahead of anything posted since.
      std::lock_guard lock(q.Lock);
      q.Queue.insert(q.Queue.begin(), batch.begin() + std::ptrdiff_t(i) + 1, batch.end());
      throw;
    }
    ++count;
  }
  return count;
}

void SetPostedMessageWakeup(std::function<void()> Wakeup) {
  auto& q = Queue();
  std::lock_guard lock(q.Lock);
  q.Wakeup = std::move(Wakeup);
}
