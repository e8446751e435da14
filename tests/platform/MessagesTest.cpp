/*
 * Posted messages go through one queue: a TMessageTarget gets a handle, PostMessage queues a
 * message for that handle from any thread and calls the wakeup set by SetPostedMessageWakeup, and
 * ProcessPostedMessages dispatches what is queued and returns how many it delivered. The tests
 * check that order holds per target and that handles are never reused. They also check that
 * messages to a destroyed target are dropped, that posts made during a drain wait for the next
 * drain, and that an exception from a handler leaves the rest queued.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/os/Messages.h"
#include "platform/ui/WidgetSet.h"

namespace {

// A number above WM_USER lets each test tell its posts apart by Msg.
constexpr uint32_t WM_SCROLLTICK = WM_USER + 101;

// Records what it receives and, optionally, does something while handling.
class TRecorder : public TMessageTarget {
 public:
  // The message is recorded before the hook runs, so Received keeps it even when the hook throws.
  // In the failing-handler test the message with WParam 1 is recorded, and the order reads 0 to 4.
  void Dispatch(TMessage& Message) override {
    Received.push_back(Message);
    if (OnMessage) OnMessage(Message);
  }
  std::vector<TMessage> Received;
  std::function<void(TMessage&)> OnMessage;
};

// Each test starts and ends with an empty queue; a wakeup a test sets is
// replaced by the host's again (none when no host is installed).
class PostedMessages : public ::testing::Test {
 protected:
  // Drains whatever an earlier test left queued.
  void SetUp() override { ProcessPostedMessages(); }
  void TearDown() override {
    SetWidgetSet(WidgetSet());
    ProcessPostedMessages();
  }
};

TEST_F(PostedMessages, PostsFromAnotherThreadReachTheirTargetInOrder) {
  TRecorder a, b;
  constexpr int PerTarget = 2000;
  std::atomic<int> wakeups{0};
  std::thread::id wakeupThread;
  // The wakeup runs on the posting thread, so it only records the thread id and counts.
  SetPostedMessageWakeup([&] {
    wakeupThread = std::this_thread::get_id();
    ++wakeups;
  });

  std::thread poster([&] {
    for (int i = 0; i < PerTarget; ++i) {
      EXPECT_TRUE(PostMessage(a.Handle(), WM_SCROLLTICK, WPARAM(i), 0));
      EXPECT_TRUE(PostMessage(b.Handle(), WM_USER + 100, 0, LPARAM(-i)));
    }
  });
  // Drain while the other thread posts, as the user-interface thread does.
  int dispatched = 0;
  // Each drain returns the count it dispatched. The loop runs until all 4000 posts from both
  // targets have arrived, draining while the poster is still posting.
  while (dispatched < 2 * PerTarget) {
    dispatched += ProcessPostedMessages();
    std::this_thread::yield();
  }
  poster.join();
  // After join, no post can still be waiting.
  EXPECT_EQ(ProcessPostedMessages(), 0);

  ASSERT_EQ(a.Received.size(), size_t(PerTarget));
  ASSERT_EQ(b.Received.size(), size_t(PerTarget));
  for (int i = 0; i < PerTarget; ++i) {
    EXPECT_EQ(a.Received[size_t(i)].Msg, WM_SCROLLTICK);
    EXPECT_EQ(a.Received[size_t(i)].WParam, WPARAM(i));
    EXPECT_EQ(b.Received[size_t(i)].Msg, WM_USER + 100);
    EXPECT_EQ(b.Received[size_t(i)].LParam, LPARAM(-i));
  }
  EXPECT_EQ(wakeups, 2 * PerTarget);  // one per post, on the posting thread
  EXPECT_NE(wakeupThread, std::this_thread::get_id());
}

TEST_F(PostedMessages, HandlesAreUniqueAndNonZero) {
  std::set<HWND> seen;
  for (int i = 0; i < 100; ++i) {
    TRecorder r;
    // Each recorder is destroyed at the end of its iteration, so the set also shows that a
    // destroyed target's handle is not handed out again.
    EXPECT_NE(r.Handle(), 0u);
    EXPECT_TRUE(seen.insert(r.Handle()).second) << "handle reused: " << r.Handle();
  }
}

TEST_F(PostedMessages, NoWindowNoPost) {
  HWND gone;
  {
    TRecorder r;
    gone = r.Handle();
  }
  // Neither handle 0 nor a destroyed target's handle is accepted, and nothing gets queued.
  EXPECT_FALSE(PostMessage(0, WM_SCROLLTICK, 0, 0));
  EXPECT_FALSE(PostMessage(gone, WM_SCROLLTICK, 0, 0));
  EXPECT_EQ(ProcessPostedMessages(), 0);
}

TEST_F(PostedMessages, MessagesToADestroyedTargetAreDropped) {
  TRecorder keep;
  auto doomed = std::make_unique<TRecorder>();
  PostMessage(doomed->Handle(), WM_SCROLLTICK, 1, 0);
  PostMessage(keep.Handle(), WM_SCROLLTICK, 2, 0);
  PostMessage(doomed->Handle(), WM_SCROLLTICK, 3, 0);
  doomed.reset();
  // A new target must not receive what was meant for the old one.
  TRecorder newcomer;
  // Only keep's message is delivered. The two messages for doomed are discarded with it, even
  // though newcomer was created before the drain.
  EXPECT_EQ(ProcessPostedMessages(), 1);
  ASSERT_EQ(keep.Received.size(), 1u);
  EXPECT_EQ(keep.Received[0].WParam, 2u);
  EXPECT_TRUE(newcomer.Received.empty());
}

TEST_F(PostedMessages, TargetDestroyedDuringDispatch) {
  TRecorder killer;
  auto victim = std::make_unique<TRecorder>();
  PostMessage(killer.Handle(), WM_SCROLLTICK, 0, 0);
  PostMessage(victim->Handle(), WM_SCROLLTICK, 0, 0);
  PostMessage(killer.Handle(), WM_SCROLLTICK, 1, 0);
  // Killer's first message destroys victim, so victim's queued message is skipped. The two
  // messages delivered are both killer's.
  killer.OnMessage = [&](TMessage&) { victim.reset(); };
  EXPECT_EQ(ProcessPostedMessages(), 2);
  EXPECT_EQ(killer.Received.size(), 2u);
}

TEST_F(PostedMessages, PostsMadeWhileDrainingWaitForTheNextDrain) {
  TRecorder r;
  // Trace: drain 1 handles 0 and posts 1, and so on, until drain 4 handles 3 and posts nothing.
  // Each drain therefore returns 1, and a fifth returns 0.
  r.OnMessage = [&](TMessage& m) {
    if (m.WParam < 3) PostMessage(r.Handle(), WM_SCROLLTICK, m.WParam + 1, 0);
  };
  PostMessage(r.Handle(), WM_SCROLLTICK, 0, 0);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(ProcessPostedMessages(), 1);
  EXPECT_EQ(ProcessPostedMessages(), 0);
  EXPECT_EQ(r.Received.size(), 4u);
}

TEST_F(PostedMessages, AFailingHandlerLeavesTheRestQueued) {
  TRecorder r;
  r.OnMessage = [](TMessage& m) {
    if (m.WParam == 1) throw std::runtime_error("handler failed");
  };
  for (WPARAM i = 0; i < 4; ++i) PostMessage(r.Handle(), WM_SCROLLTICK, i, 0);
  // The throw at WParam 1 leaves the drain after 0 and 1 are delivered. Messages 2 and 3 stay
  // queued, 4 is queued behind them, and the next drain delivers those three.
  EXPECT_THROW(ProcessPostedMessages(), std::runtime_error);
  PostMessage(r.Handle(), WM_SCROLLTICK, 4, 0);
  EXPECT_EQ(ProcessPostedMessages(), 3);
  std::vector<WPARAM> order;
  for (const auto& m : r.Received) order.push_back(m.WParam);
  EXPECT_EQ(order, (std::vector<WPARAM>{0, 1, 2, 3, 4}));
}

}  // namespace
