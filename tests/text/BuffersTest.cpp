#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "platform/os/Exceptions.h"
#include "platform/os/Stream.h"
#include "text/Buffers.h"

namespace {

// Every slot carries a serial handed out when the hook initialises it; the
// ledger knows which serials are alive, like a pool of owned resources. A
// finalise of a serial that is not alive is a double free or a free of a
// slot that was never initialised.
struct TCountedItem {
  int64_t Serial;
  int32_t Value;
  int32_t Spare;
};

struct THookCall {
  TItemAction Action;
  int32_t Count;
  friend bool operator==(const THookCall&, const THookCall&) = default;
};

struct TLedger {
  std::set<int64_t> Alive;
  int64_t NextSerial = 1;
  int32_t Errors = 0;
  std::vector<THookCall> Log;
};

class TCountingBuffer : public TTypedBuffer<TCountedItem> {
 public:
  TCountingBuffer(TLedger& Ledger, int32_t GrowDen) : FLedger(Ledger) { FGrowDen = GrowDen; }
  ~TCountingBuffer() override { FreeItems(); }
  void ProcessItems(void* Items, TItemAction Action, int32_t Count) override {
    FLedger.Log.push_back({Action, Count});
    auto* item = static_cast<TCountedItem*>(Items);
    for (int32_t i = 0; i < Count; ++i) {
      if (Action == iaInitialize) {
        item[i] = {FLedger.NextSerial, 0, 0};
        FLedger.Alive.insert(FLedger.NextSerial++);
      } else if (FLedger.Alive.erase(item[i].Serial) != 1) {
        ++FLedger.Errors;
      }
    }
  }
  int32_t GrowDen() const { return FGrowDen; }

 private:
  TLedger& FLedger;
};

std::vector<int32_t> Values(const TCountingBuffer& B) {
  std::vector<int32_t> v;
  for (int32_t i = 0; i < B.Count(); ++i) v.push_back(B.Item(i).Value);
  return v;
}

TEST(BufferTest, AppendingOneAtATimeGrowsByTheFraction) {
  struct TRow {
    int32_t GrowDen;
    std::vector<int32_t> Capacities;
  };
  const TRow rows[] = {
      {2, {1, 2, 3, 6, 10, 16, 25, 39, 60}},
      {4, {1, 2, 3, 4, 5, 7, 10, 13, 17, 22, 28, 36, 46}},
  };
  for (const TRow& row : rows) {
    TLedger ledger;
    TCountingBuffer b(ledger, row.GrowDen);
    std::vector<int32_t> seen;
    while (b.Count() < row.Capacities.back()) {
      b.AppendItem();
      EXPECT_EQ(b.High(), b.Count() - 1);
      if (seen.empty() || seen.back() != b.Capacity()) seen.push_back(b.Capacity());
    }
    EXPECT_EQ(seen, row.Capacities) << "den " << row.GrowDen;
    EXPECT_EQ(ledger.Alive.size(), size_t(b.Capacity()));
  }
}

TEST(BufferTest, LargeStepIsExactSmallStepGetsHeadroom) {
  for (auto [den, expected] : {std::pair{2, 151}, std::pair{4, 126}}) {
    TLedger ledger;
    TCountingBuffer b(ledger, den);
    b.SetCount(100);
    EXPECT_EQ(b.Capacity(), 100);
    b.SetCount(101);
    EXPECT_EQ(b.Capacity(), expected);
    EXPECT_EQ(b.Count(), 101);
  }
}

// The hook contract: every slot up to the capacity is initialised exactly
// once and finalised exactly once, across growth, shrink, deletion,
// trimming and destruction.
TEST(BufferTest, HookRunsOncePerSlotLifetime) {
  TLedger ledger;
  {
    TCountingBuffer b(ledger, 2);
    auto check = [&](const char* step) {
      EXPECT_EQ(ledger.Errors, 0) << step;
      EXPECT_EQ(ledger.Alive.size(), size_t(b.Capacity())) << step;
    };

    b.SetCount(8);
    EXPECT_EQ(ledger.Log, (std::vector<THookCall>{{iaInitialize, 8}}));
    for (int32_t i = 0; i < 8; ++i) b.Item(i).Value = 10 + i;
    check("grow");

    // No-op requests run no hook.
    ledger.Log.clear();
    b.SetCount(8);
    b.SetCount(-1);
    b.DeleteItems(7, 2);
    b.DeleteItems(-1, 1);
    b.DeleteItems(0, 0);
    b.SetCapacity(3);  // below the live count
    EXPECT_TRUE(ledger.Log.empty());
    EXPECT_EQ(b.Count(), 8);
    EXPECT_EQ(b.Capacity(), 8);

    // Shrinking keeps the capacity; dropped slots are freed and re-made.
    std::set<int64_t> before(ledger.Alive);
    b.SetCount(5);
    EXPECT_EQ(ledger.Log, (std::vector<THookCall>{{iaFinalize, 3}, {iaInitialize, 3}}));
    EXPECT_EQ(b.Capacity(), 8);
    EXPECT_EQ(Values(b), (std::vector<int32_t>{10, 11, 12, 13, 14}));
    check("shrink");

    // Raising the count within the capacity reuses initialised slots.
    ledger.Log.clear();
    b.SetCount(8);
    EXPECT_TRUE(ledger.Log.empty());
    EXPECT_EQ(b.Item(6).Value, 0);

    // Growth moves live items by bytes and finalises only the old spare slots.
    b.SetCount(3);
    std::vector<TCountedItem> live(b.Items().data(), b.Items().data() + 3);
    ledger.Log.clear();
    b.SetCount(20);  // a large step: exactly 20 slots
    EXPECT_EQ(b.Capacity(), 20);
    EXPECT_EQ(ledger.Log, (std::vector<THookCall>{{iaInitialize, 17}, {iaFinalize, 5}}));
    EXPECT_EQ(std::memcmp(live.data(), b.Items().data(), sizeof(TCountedItem) * 3), 0);
    check("realloc");

    // Deletion in the middle closes the gap and re-initialises the vacated end.
    b.SetCount(5);
    for (int32_t i = 0; i < 5; ++i) b.Item(i).Value = 20 + i;
    ledger.Log.clear();
    b.DeleteItems(1, 2);
    EXPECT_EQ(Values(b), (std::vector<int32_t>{20, 23, 24}));
    EXPECT_EQ(b.High(), 2);
    EXPECT_EQ(ledger.Log, (std::vector<THookCall>{{iaFinalize, 2}, {iaInitialize, 2}}));
    check("delete");

    // DeleteRange without finalising hands the items' ownership to the caller.
    int64_t taken = b.Item(0).Serial;
    ledger.Log.clear();
    b.DeleteRange(0, 1, false);
    EXPECT_EQ(ledger.Log, (std::vector<THookCall>{{iaInitialize, 1}}));
    EXPECT_EQ(ledger.Alive.erase(taken), 1u);
    check("delete without finalise");

    // Trimming an empty buffer frees the block; the next growth starts afresh.
    b.Clear();
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(b.Capacity(), 20);
    b.TrimCapacity();
    EXPECT_EQ(b.Items().data(), nullptr);
    EXPECT_EQ(b.Capacity(), 0);
    check("trim");
    b.SetCount(2);
    EXPECT_EQ(b.Capacity(), 2);
    b.SetCount(4);  // spare slots too must go at destruction
    b.SetCount(1);
    EXPECT_GT(b.Capacity(), b.Count());
    check("regrow");
  }
  EXPECT_EQ(ledger.Errors, 0);
  EXPECT_TRUE(ledger.Alive.empty());
}

TEST(BufferTest, DeletingTheOnlyItemLeavesAnInitialisedSlot) {
  TLedger ledger;
  TCountingBuffer b(ledger, 4);
  b.AppendItem();
  int64_t old = b.Item(0).Serial;
  b.DeleteItems(0, 1);
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(b.High(), -1);
  EXPECT_EQ(b.Capacity(), 1);
  // The slot is spare now: read it as raw storage, past the live items.
  const int64_t spare = static_cast<TCountedItem*>(b.ItemPtr(0))->Serial;
  EXPECT_NE(spare, old);
  EXPECT_EQ(ledger.Alive, std::set<int64_t>{spare});
}

// Items that own something: a hook that fails part way through a growth
// takes back what it gave, and the buffer stays as it was.
struct TOwningItem {
  int32_t* Owned;
};

class TOwningBuffer : public TTypedBuffer<TOwningItem> {
 public:
  explicit TOwningBuffer(std::set<int32_t*>& Alive) : FAlive(Alive) {}
  ~TOwningBuffer() override { FreeItems(); }
  void ProcessItems(void* Items, TItemAction Action, int32_t Count) override {
    ProcessOwned(
        Items, Action, Count,
        [this](TOwningItem& Item) {
          if (std::ssize(FAlive) == FailAt) throw EOutOfMemory("Out of memory");
          Item.Owned = new int32_t(0);
          FAlive.insert(Item.Owned);
        },
        [this](TOwningItem& Item) noexcept {
          FAlive.erase(Item.Owned);
          delete Item.Owned;
          Item.Owned = nullptr;
        });
  }
  int64_t FailAt = -1;

 private:
  std::set<int32_t*>& FAlive;
};

TEST(BufferTest, FailingHookTakesBackWhatItGave) {
  std::set<int32_t*> alive;
  {
    TOwningBuffer b(alive);
    b.SetCount(3);
    *b.Item(1).Owned = 42;
    b.FailAt = 5;  // the growth to 8 slots fails at its third new slot
    EXPECT_THROW(b.SetCount(8), EOutOfMemory);
    EXPECT_EQ(alive.size(), 3u);
    EXPECT_EQ(b.Count(), 3);
    EXPECT_EQ(b.Capacity(), 3);
    EXPECT_EQ(*b.Item(1).Owned, 42);
    b.FailAt = -1;
    b.SetCount(8);
    EXPECT_EQ(alive.size(), 8u);
  }
  EXPECT_TRUE(alive.empty());
}

TEST(BufferTest, TypedBuffers) {
  TLongBuffer longs;
  EXPECT_EQ(longs.Add(7), 0);
  EXPECT_EQ(longs.Add(-3), 1);
  EXPECT_EQ(longs.Add(std::numeric_limits<int32_t>::min()), 2);
  EXPECT_EQ(longs.Item(1), -3);
  int32_t a = std::numeric_limits<int32_t>::min(), b = 1;
  EXPECT_EQ(longs.Compare(&a, &b), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(longs.Compare(&b, &a), std::numeric_limits<int32_t>::min() + 1);
  // Slots vacated by a shrink come back zeroed.
  longs.SetCount(1);
  longs.SetCount(3);
  EXPECT_EQ(longs.Item(1), 0);
  EXPECT_EQ(longs.Item(2), 0);

  TWordBuffer words;
  words.SetCount(3);
  words.Item(2) = 0xFFFF;
  words.SetCount(2);
  words.SetCount(3);
  EXPECT_EQ(words.Item(2), 0);

  TCharBuffer chars;
  chars.AddChar('a');
  chars.AddBytes("bcd", 3);
  chars.AddBytes("x", 0);
  chars.AddChar('\0');
  ASSERT_EQ(chars.Count(), 5);
  EXPECT_EQ(std::string(chars.Items().data(), 5), std::string("abcd\0", 5));
}

TEST(BufferTest, StreamRoundTripAndShortRead) {
  TLongBuffer source;
  for (int32_t v : {1, -2, 0x12345678}) source.Add(v);
  TMemoryStream stream;
  source.SaveToStream(stream);
  EXPECT_EQ(stream.Size(), 12);

  stream.SetPosition(0);
  TLongBuffer copy;
  copy.LoadFromStream(stream, 3);
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_EQ(std::memcmp(copy.Items().data(), source.Items().data(), 12), 0);

  // A short read raises; the count is already the requested one.
  stream.SetPosition(4);
  TLongBuffer tooMany;
  EXPECT_THROW(tooMany.LoadFromStream(stream, 3), EFileStreamError);
  EXPECT_EQ(tooMany.Count(), 3);
}

}  // namespace
