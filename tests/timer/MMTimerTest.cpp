#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/os/Exceptions.h"
#include "platform/os/MMSystem.h"
#include "platform/os/Messages.h"
#include "platform/ui/WidgetSet.h"
#include "timer/MMTimer.h"

namespace {

using namespace std::chrono_literals;

// The event loop of the user-interface thread, which runs the timers' ticks:
// runs until Done holds, false after a generous limit; no test asserts speed.
template <typename F>
bool RunLoopUntil(F Done) {
  const auto limit = std::chrono::steady_clock::now() + 20s;
  while (!Done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    DispatchTimers(50);
  }
  return true;
}

// Runs the loop on for Ms milliseconds of ticks, as a one-shot system timer
// started now shows: every tick due before it has run once it has.
bool RunLoopFor(uint32_t Ms) {
  std::atomic<bool> fired{false};
  auto mark = [](uint32_t, uint32_t, uintptr_t User, uintptr_t, uintptr_t) {
    *reinterpret_cast<std::atomic<bool>*>(User) = true;
  };
  if (timeSetEvent(Ms, 0, mark, reinterpret_cast<uintptr_t>(&fired), TIME_ONESHOT) == 0)
    return false;
  return RunLoopUntil([&] { return fired.load(); });
}

// A base timer that records the state it is asked to match.
class TProbeTimer : public TTimerORG {
 public:
  void UpdateTimer() override { Updates.push_back({FEnabled, FInterval, IsActive()}); }
  struct TUpdate {
    bool Enabled;
    uint16_t Interval;
    bool Active;
    bool operator==(const TUpdate&) const = default;
  };
  std::vector<TUpdate> Updates;
};

TEST(TimerORG, StartsDisabledAtOneSecond) {
  TProbeTimer t;
  EXPECT_FALSE(t.Enabled());
  EXPECT_EQ(t.Interval(), 1000);
  EXPECT_FALSE(t.IsActive());
}

TEST(TimerORG, PropertiesUpdateOnlyOnChange) {
  TProbeTimer t;
  t.SetEnabled(false);
  t.SetInterval(1000);
  EXPECT_TRUE(t.Updates.empty());

  t.SetEnabled(true);
  t.SetInterval(75);
  t.SetInterval(75);
  using U = TProbeTimer::TUpdate;
  EXPECT_EQ(t.Updates, (std::vector<U>{{true, 1000, false}, {true, 75, false}}));
}

TEST(TimerORG, SetOnTimerSwapsTheHandlerWithTheTimerStopped) {
  using U = TProbeTimer::TUpdate;
  TProbeTimer t;
  t.SetEnabled(true);
  t.Updates.clear();
  t.SetOnTimer([](TObject*) {});
  // Stopped, then started again with the new handler.
  EXPECT_EQ(t.Updates, (std::vector<U>{{false, 1000, false}, {true, 1000, true}}));

  // A stopped timer stays stopped and sees no update.
  t.SetEnabled(false);
  t.Updates.clear();
  t.SetOnTimer(nullptr);
  EXPECT_TRUE(t.Updates.empty());
  EXPECT_FALSE(t.Enabled());
}

TEST(TimerORG, IsActiveNeedsAllThree) {
  struct {
    bool Enabled;
    uint16_t Interval;
    bool Handler;
    bool Active;
  } const cases[] = {
      {true, 85, true, true},   {false, 85, true, false},  {true, 0, true, false},
      {true, 85, false, false}, {true, 65535, true, true},
  };
  for (const auto& c : cases) {
    TProbeTimer t;
    if (c.Handler) t.SetOnTimer([](TObject*) {});
    t.SetInterval(c.Interval);
    t.SetEnabled(c.Enabled);
    EXPECT_EQ(t.IsActive(), c.Active) << c.Enabled << " " << c.Interval << " " << c.Handler;
  }
}

TEST(TimerORG, DoTimerPassesTheTimerAsSender) {
  TProbeTimer t;
  t.DoTimer();  // no handler: nothing
  TObject* sender = nullptr;
  t.SetOnTimer([&](TObject* s) { sender = s; });
  MMTimerProc(0, 0, 0, 0, 0);  // no timer in the user data: nothing
  EXPECT_EQ(sender, nullptr);
  MMTimerProc(1, 0, reinterpret_cast<uintptr_t>(static_cast<TTimerORG*>(&t)), 0, 0);
  EXPECT_EQ(sender, &t);
}

TEST(TimerORG, AssignTakesIntervalAndEnabled) {
  TProbeTimer source, target;
  source.SetInterval(40);
  source.SetEnabled(true);
  int calls = 0;
  target.SetOnTimer([&](TObject*) { ++calls; });
  target.Assign(&source);
  EXPECT_TRUE(target.Enabled());
  EXPECT_EQ(target.Interval(), 40);
  target.DoTimer();
  EXPECT_EQ(calls, 1);  // the handler is the target's own

  // Assigning a timer to itself keeps its state.
  target.Assign(&target);
  EXPECT_TRUE(target.Enabled());
  EXPECT_EQ(target.Interval(), 40);

  TObject other;
  EXPECT_THROW(target.Assign(&other), Exception);
  EXPECT_THROW(target.Assign(nullptr), Exception);
}

// Counts ticks.
struct TTickCounter {
  std::atomic<int> Ticks{0};
  TNotifyEvent Handler() {
    return [this](TObject*) { ++Ticks; };
  }
};

TEST(MMTimer00, FollowsTheStateTable) {
  TTickCounter counter;
  TMMTimer00 t;
  EXPECT_EQ(t.TimerID(), 0u);

  t.SetInterval(2);
  t.SetEnabled(true);  // no handler yet: no system timer
  EXPECT_EQ(t.TimerID(), 0u);

  t.SetOnTimer(counter.Handler());
  const uint32_t first = t.TimerID();
  EXPECT_NE(first, 0u);
  ASSERT_TRUE(RunLoopUntil([&] { return counter.Ticks >= 3; }));

  t.SetInterval(3);  // a new interval restarts the system timer
  EXPECT_NE(t.TimerID(), 0u);
  EXPECT_NE(t.TimerID(), first);

  t.SetInterval(0);  // enabled, but no timer runs
  EXPECT_TRUE(t.Enabled());
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(t.TimerID(), 0u);
  const int stopped = counter.Ticks;
  ASSERT_TRUE(RunLoopFor(20));
  EXPECT_EQ(counter.Ticks, stopped);

  t.SetInterval(2);
  EXPECT_NE(t.TimerID(), 0u);
  t.SetEnabled(false);
  EXPECT_EQ(t.TimerID(), 0u);
}

TEST(MMTimer00, NoTickAfterDisableOrDestroy) {
  for (bool destroy : {false, true}) {
    TTickCounter counter;
    auto t = std::make_unique<TMMTimer00>();
    t->SetInterval(1);
    t->SetOnTimer(counter.Handler());
    t->SetEnabled(true);
    ASSERT_TRUE(RunLoopUntil([&] { return counter.Ticks >= 5; }));
    if (destroy)
      t.reset();
    else
      t->SetEnabled(false);
    const int after = counter.Ticks;
    ASSERT_TRUE(RunLoopFor(20));
    EXPECT_EQ(counter.Ticks, after) << (destroy ? "destroyed" : "disabled");
  }
}

// The way the reading window uses the timer: the tick handler posts a
// message, and the window's thread, whose loop runs the ticks, does the work
// when it drains the queue.
TEST(MMTimer00, TicksReachAWindowAsPostedMessages) {
  constexpr uint32_t WM_SCROLLTICK = WM_USER + 101;
  struct TWindow : TMessageTarget {
    int Steps = 0;
    std::thread::id Thread;
    void Dispatch(TMessage& m) override {
      if (m.Msg == WM_SCROLLTICK && m.WParam == 0 && m.LParam == 0) ++Steps;
      Thread = std::this_thread::get_id();
    }
  } window;
  std::atomic<int> wakeups{0};
  SetPostedMessageWakeup([&] { ++wakeups; });

  TMMTimer00 clock;
  clock.SetEnabled(false);
  clock.SetInterval(2);
  clock.SetOnTimer([&](TObject*) { PostMessage(window.Handle(), WM_SCROLLTICK, 0, 0); });
  clock.SetEnabled(true);
  ASSERT_TRUE(RunLoopUntil([&] {
    ProcessPostedMessages();
    return window.Steps >= 5;
  }));
  clock.SetEnabled(false);
  ProcessPostedMessages();
  EXPECT_EQ(window.Thread, std::this_thread::get_id());
  EXPECT_GE(wakeups, window.Steps);
  SetWidgetSet(WidgetSet());  // back to the host's wakeup, if any
}

}  // namespace
