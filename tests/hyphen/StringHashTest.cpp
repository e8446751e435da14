#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hyphen/StringHash.h"
#include "platform/encoding/Nls.h"
#include "platform/os/Exceptions.h"

namespace {

// Owns the key texts the way a pattern set does: the table asks for them
// by item number.
struct TKeyStore {
  std::vector<std::string> Keys;
  std::vector<bool> NoKey;  // items that answer with no key at all

  int32_t Put(const std::string& Key) {
    Keys.push_back(Key);
    NoKey.push_back(false);
    return int32_t(Keys.size()) - 1;
  }
  void GetStr(int32_t Item, const char*& Key, int32_t& KeyLen) {
    if (Item < 0 || size_t(Item) >= Keys.size() || NoKey[size_t(Item)]) return;
    Key = Keys[size_t(Item)].data();
    KeyLen = int32_t(Keys[size_t(Item)].size());
  }
  THashGetStrProc Proc() { return THashGetStrProc::Of<&TKeyStore::GetStr>(this); }
};

class StringHashTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUserAnsiCodePage(1252); }
  void TearDown() override { SetUserAnsiCodePage(0); }

  TAddResult Add(TStringHash& H, const std::string& Key, TDupStrategy Ds) {
    int32_t item = Store.Put(Key);
    return H.Add(Store.Keys[size_t(item)].data(), int32_t(Key.size()), item, Ds);
  }
  // Every item whose key matches, in chain order.
  std::vector<int32_t> Chain(TStringHash& H, const std::string& Key) {
    std::vector<int32_t> found;
    uint32_t bucket = HashKey(Key.data(), int32_t(Key.size()), H.Mask(), H.CaseMap());
    int32_t item;
    H.FindInBucket(
        bucket,
        [&](int32_t it) {
          if (Store.Keys[size_t(it)] == Key) found.push_back(it);
          return false;
        },
        item);
    return found;
  }

  TKeyStore Store;
};

TEST_F(StringHashTest, HashKeyIsTheUninvertedCrc32OfTheMappedKey) {
  uint8_t identity[256], upper[256];
  for (int c = 0; c < 256; ++c) {
    identity[c] = uint8_t(c);
    upper[c] = uint8_t(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  // The standard CRC-32 of "123456789" is CBF43926; the register before the
  // final inversion is its complement.
  EXPECT_EQ(HashKey("123456789", 9, 0xFFFFFFFFu, identity), 0x340BC6D9u);
  EXPECT_EQ(HashKey("123456789", 9, 0x3FFFu, identity), 0x340BC6D9u & 0x3FFFu);
  EXPECT_EQ(HashKey("abc", 3, 0xFFFFFFFFu, upper), HashKey("ABC", 3, 0xFFFFFFFFu, identity));
  EXPECT_EQ(HashKey("", 0, 0xFFFFFFFFu, identity), 0u);
}

TEST_F(StringHashTest, DuplicateStrategies) {
  struct Case {
    TDupStrategy Ds;
    TAddResult Result;  // for a present key
    const char* Error;  // raised instead, table unchanged
    int32_t Found;      // item Find gives after the second Add (0: first, 1: second)
    size_t ChainLen;    // matching nodes in the chain
  };
  const Case cases[] = {
      {dsKeep, arKept, nullptr, 0, 1},
      {dsReplace, arReplaced, nullptr, 1, 1},
      {dsAddDup, arAddedDup, nullptr, 1, 2},
      {dsRaise, arKept, "duplicating hash item", 0, 1},
      {TDupStrategy(7), arKept, "unknown dup strategy", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Ds));
    Store = {};
    TStringHash h(4, Store.Proc(), -1, cmExact, LOCALE_USER_DEFAULT);
    // A new key is added whatever the strategy says.
    ASSERT_EQ(Add(h, "key", c.Ds), arAdded);
    const int32_t nodes = h.NodeCount();
    if (c.Error) {
      try {
        Add(h, "key", c.Ds);
        FAIL() << "no exception";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), c.Error);
      }
      EXPECT_EQ(h.NodeCount(), nodes);
    } else {
      EXPECT_EQ(Add(h, "key", c.Ds), c.Result);
    }
    int32_t item = -5;
    ASSERT_TRUE(h.Find("key", 3, item));
    EXPECT_EQ(item, c.Found);
    auto chain = Chain(h, "key");
    EXPECT_EQ(chain.size(), c.ChainLen);
    // A duplicate stands in front of the node it duplicates.
    if (c.Ds == dsAddDup) {
      EXPECT_EQ(chain, (std::vector<int32_t>{1, 0}));
    }
  }
}

TEST_F(StringHashTest, FindFailsWithoutTouchingItemAndChainsKeepInsertionOrder) {
  TStringHash h(0, Store.Proc(), -1, cmExact, LOCALE_USER_DEFAULT);
  // Bits 0 means 2 buckets to start with; the table grows as it fills.
  EXPECT_EQ(h.Bits(), 1);
  EXPECT_EQ(h.NodeCount(), 2);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(Add(h, "k" + std::to_string(i), dsRaise), arAdded);
  EXPECT_EQ(h.Bits(), 6);
  EXPECT_EQ(h.NodeCount(), 64 + 50);
  for (int i = 0; i < 50; ++i) {
    std::string k = "k" + std::to_string(i);
    int32_t item = -5;
    ASSERT_TRUE(h.Find(k.data(), int32_t(k.size()), item));
    EXPECT_EQ(item, i);
  }
  int32_t item = 77;
  EXPECT_FALSE(h.Find("k50", 3, item));
  EXPECT_FALSE(h.Find("k", 1, item));
  EXPECT_EQ(item, 77);

  h.Clear();
  EXPECT_EQ(h.Bits(), 1);
  EXPECT_EQ(h.NodeCount(), 2);
  EXPECT_FALSE(h.Find("k1", 2, item));
  EXPECT_EQ(Add(h, "k1", dsKeep), arAdded);
}

TEST_F(StringHashTest, EmptyKeyLivesInBucketZero) {
  TStringHash h(3, Store.Proc(), -1, cmExact, LOCALE_USER_DEFAULT);
  int32_t noKey = Store.Put("");
  Store.NoKey[size_t(noKey)] = true;
  ASSERT_EQ(h.Add("", 0, noKey, dsKeep), arAdded);
  int32_t item = -5;
  // An item without a key never matches, not even the empty key.
  EXPECT_FALSE(h.Find("", 0, item));
  ASSERT_EQ(Add(h, "", dsKeep), arAdded);
  ASSERT_TRUE(h.Find("", 0, item));
  EXPECT_EQ(item, 1);
  int32_t node, prev;
  ASSERT_TRUE(h.Locate("", 0, node, prev));
  // Chain of bucket 0: head 0, the keyless node, then the empty key.
  EXPECT_EQ(prev, 8);
  EXPECT_EQ(node, 9);
}

TEST_F(StringHashTest, EmptyValueNeverMatches) {
  TStringHash h(3, Store.Proc(), 0, cmExact, LOCALE_USER_DEFAULT);
  Store.Put("zero");  // item 0 is the table's empty value
  ASSERT_EQ(h.Add("zero", 4, 0, dsKeep), arAdded);
  int32_t item = -5;
  EXPECT_FALSE(h.Find("zero", 4, item));
}

TEST_F(StringHashTest, CaseModes) {
  struct Case {
    TCaseMode Mode;
    uint32_t CodePage;
    std::string Stored, Asked;
    bool Same;
  };
  const Case cases[] = {
      {cmExact, 1252, "abc", "ABC", false},
      {cmExact, 1252, "abc", "abc", true},
      {cmCharUpper, 1252, "abc", "ABC", true},
      {cmLocaleUpper, 1252, "abc", "AbC", true},
      {cmLocaleUpper, 1252, "\xE9t\xE9", "\xC9T\xC9", true},        // été
      {cmLocaleUpper, 1252, "\xFF", "\x9F", true},                  // ÿ Ÿ
      {cmLocaleUpper, 1252, "\xDF", "SS", false},                   // ß has no one-byte capital
      {cmLocaleUpper, 1251, "\xE0\xE1\xB8", "\xC0\xC1\xA8", true},  // абё АБЁ
      {cmCharUpper, 1251, "\xFF", "\xDF", true},                    // я Я
      {cmLocaleUpper, 1252, "\xE0", "\xC0", true},
      {cmLocaleUpper, 1251, "\xE0", "\xC1", false},
      {TCaseMode(9), 1252, "abc", "ABC", false},  // unknown: identity
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored + " / " + c.Asked);
    SetUserAnsiCodePage(c.CodePage);
    Store = {};
    TStringHash h(8, Store.Proc(), -1, c.Mode, LOCALE_USER_DEFAULT);
    ASSERT_EQ(Add(h, c.Stored, dsKeep), arAdded);
    int32_t item = -5;
    EXPECT_EQ(h.Find(c.Asked.data(), int32_t(c.Asked.size()), item), c.Same);
    // Same key means same bucket and a kept duplicate.
    EXPECT_EQ(Add(h, c.Asked, dsKeep), c.Same ? arKept : arAdded);
  }
}

TEST_F(StringHashTest, CallbackWithoutCodeIsRefused) {
  for (auto code : {THashGetStrProc::TCode(nullptr),
                    reinterpret_cast<THashGetStrProc::TCode>(uintptr_t(0x1234))}) {
    try {
      TStringHash h(4, THashGetStrProc{code, &Store}, -1, cmExact, LOCALE_USER_DEFAULT);
      FAIL() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Valid HashGetStrProc expected");
    }
  }
}

// A table that grows from 2 buckets, and one sized for its entries up front,
// answer exactly as one that was big from the start: the same first item for
// every key, in any case, and every duplicate chain in the same order.
TEST_F(StringHashTest, GrowingKeepsEveryAnswer) {
  TStringHash grown(1, Store.Proc(), -1, cmLocaleUpper, LOCALE_USER_DEFAULT);
  TStringHash big(16, Store.Proc(), -1, cmLocaleUpper, LOCALE_USER_DEFAULT);
  TStringHash counted(1, Store.Proc(), -1, cmLocaleUpper, LOCALE_USER_DEFAULT);
  const int keys = 3000;
  const int32_t entries = 3000 + 3000 / 7 + 1 + 3000 / 11 + 1;
  counted.ClearFor(entries);
  EXPECT_EQ(counted.Bits(), 12);
  auto addBoth = [&](const std::string& Key, TDupStrategy Ds) {
    int32_t item = Store.Put(Key);
    const char* k = Store.Keys[size_t(item)].data();
    const TAddResult r = big.Add(k, int32_t(Key.size()), item, Ds);
    EXPECT_EQ(grown.Add(k, int32_t(Key.size()), item, Ds), r);
    EXPECT_EQ(counted.Add(k, int32_t(Key.size()), item, Ds), r);
  };
  for (int i = 0; i < keys; ++i) {
    const std::string key = "k\xe9y" + std::to_string(i);
    addBoth(key, dsKeep);
    if (i % 7 == 0) addBoth("K\xc9Y" + std::to_string(i), dsAddDup);
    if (i % 5 == 0) addBoth(key, dsKeep);
    if (i % 11 == 0) addBoth(key, dsAddDup);
  }
  EXPECT_GT(grown.Bits(), 11);
  EXPECT_EQ(big.Bits(), 16);
  EXPECT_EQ(grown.EntryCount(), big.EntryCount());
  EXPECT_EQ(counted.EntryCount(), entries);
  EXPECT_EQ(counted.Bits(), 12) << "a table sized for its entries never grows";
  for (int i = 0; i < keys; ++i) {
    for (const std::string& key : {"k\xe9y" + std::to_string(i), "K\xc9Y" + std::to_string(i)}) {
      int32_t a = -5, b = -6, c = -7;
      ASSERT_TRUE(grown.Find(key.data(), int32_t(key.size()), a)) << key;
      ASSERT_TRUE(big.Find(key.data(), int32_t(key.size()), b));
      ASSERT_TRUE(counted.Find(key.data(), int32_t(key.size()), c));
      EXPECT_EQ(a, b) << key;
      EXPECT_EQ(c, b) << key;
      EXPECT_EQ(Chain(grown, key), Chain(big, key)) << key;
      EXPECT_EQ(Chain(counted, key), Chain(big, key)) << key;
    }
  }
  counted.ClearFor(3);
  EXPECT_EQ(counted.Bits(), 2);
  EXPECT_EQ(counted.NodeCount(), 4);
  int32_t item = 7;
  EXPECT_FALSE(grown.Find("k\xe9y3000", 7, item));
  EXPECT_EQ(item, 7);
  grown.Clear();
  EXPECT_EQ(grown.Bits(), 1);
  EXPECT_EQ(grown.NodeCount(), 2);
}

}  // namespace
