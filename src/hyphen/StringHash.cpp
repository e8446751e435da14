#include "hyphen/StringHash.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/os/Exceptions.h"

namespace {
// Addresses below 64 KiB are never code: a small integer passed as a
// callback is a caller's mistake, not a function.
constexpr uintptr_t LowestCodeAddress = 65536;
// Growth stops at 2^24 buckets (128 MiB of heads); a table that big is far
// beyond any real pattern file, and its chains merely lengthen from there.
constexpr int32_t MaxGrowBits = 24;
}  // namespace

uint32_t HashKey(const char* Key, int32_t KeyLen, uint32_t Mask, const uint8_t* CaseMap) {
  if (KeyLen <= 0) return 0;
  uint32_t r = CrcStart;
  const auto* p = reinterpret_cast<const uint8_t*>(Key);
  for (int32_t i = 0; i < KeyLen; ++i) r = CrcStep(r, CaseMap[p[i]]);
  return r & Mask;
}

// ---------------------------------------------------------------------------

TAbstractStringHash::TAbstractStringHash(int32_t Bits, THashGetStrProc GetStr, int32_t EmptyValue,
                                         TCaseMode CaseMode, LCID Locale, bool InitNow) {
  FEmptyValue = EmptyValue;
  if (!GetStr.Code || reinterpret_cast<uintptr_t>(GetStr.Code) < LowestCodeAddress)
    throw Exception("Valid HashGetStrProc expected");
  FGetStr = GetStr;
  FLocale = Locale;
  FCaseMode = CaseMode;
  BuildCaseMap();
  // 2^Bits heads must fit the 32-bit node numbers.
  FBits = Bits <= 0 ? 1 : (Bits > 30 ? 30 : Bits);
  FStartBits = FBits;
  if (InitNow) Clear();
}

void TAbstractStringHash::BuildCaseMap() {
  for (int c = 0; c < 256; ++c) FCaseMap[c] = uint8_t(c);
  switch (FCaseMode) {
    case cmLocaleUpper: {
      char src[256];
      char dst[256];
      for (int c = 0; c < 256; ++c) src[c] = char(c);
      // A locale whose map cannot be had keeps the identity map: a map of
      // zeros would make every key of one length collide and compare equal.
      if (LCMapStringA(FLocale, LCMAP_UPPERCASE, src, 256, dst, 256) == 256)
        std::memcpy(FCaseMap, dst, 256);
      break;
    }
    case cmCharUpper:
      for (int c = 0; c < 256; ++c) {
        char b = char(c);
        if (CharUpperBuffA(&b, 1) != 1) throw Exception("CharUpperBuff failed");
        FCaseMap[c] = uint8_t(b);
      }
      break;
    default:
      break;
  }
}

void TAbstractStringHash::Clear() {
  FBits = FStartBits;
  FEntryCount = 0;
  InitNodes(int32_t(1) << FBits, FEmptyValue, -1);
}

void TAbstractStringHash::Grow() {
  const int32_t oldHeads = int32_t(1) << FBits;
  // Every entry with the bucket it came from, chain by chain in chain order.
  std::vector<std::pair<int32_t, int32_t>> entries;
  entries.reserve(size_t(FEntryCount));
  for (int32_t b = 0; b < oldHeads; ++b)
    for (int32_t n = GetNodeNext(b); n != -1; n = GetNodeNext(n))
      entries.emplace_back(GetNodeItem(n), b);

  // Everything that may fail for memory is had before the old chains go.
  const int32_t heads = oldHeads * 2;
  std::vector<int32_t> tails(static_cast<size_t>(heads));
  for (int32_t b = 0; b < heads; ++b) tails[size_t(b)] = b;
  ++FBits;
  InitNodes(heads, FEmptyValue, -1);
  for (const auto& [item, oldBucket] : entries) {
    // An entry that can never match (the empty value, or no key) keeps its
    // old bucket number, which is a bucket of the new table too. Keys with
    // the same letters land in one bucket in their old order, so the first
    // match of every chain stays the same.
    int32_t bucket = oldBucket;
    if (item != FEmptyValue) {
      const char* p = nullptr;
      int32_t len = 0;
      FGetStr(item, p, len);
      if (p != nullptr) bucket = int32_t(HashKey(p, len, Mask(), FCaseMap));
    }
    int32_t n = AllocNode(item, -1);
    SetNodeNext(tails[size_t(bucket)], n);
    tails[size_t(bucket)] = n;
  }
}

bool TAbstractStringHash::KeyMatches(int32_t Node, const char* Key, int32_t KeyLen) {
  int32_t item = GetNodeItem(Node);
  if (item == FEmptyValue) return false;
  const char* p = nullptr;
  int32_t len = 0;
  FGetStr(item, p, len);
  if (len != KeyLen || !p) return false;
  const auto* a = reinterpret_cast<const uint8_t*>(Key);
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  for (int32_t i = 0; i < KeyLen; ++i)
    if (FCaseMap[a[i]] != FCaseMap[b[i]]) return false;
  return true;
}

bool TAbstractStringHash::Locate(const char* Key, int32_t KeyLen, int32_t& Node, int32_t& Prev) {
  Prev = -1;
  Node = int32_t(HashKey(Key, KeyLen, Mask(), FCaseMap));
  while (Node != -1 && !KeyMatches(Node, Key, KeyLen)) {
    Prev = Node;
    Node = GetNodeNext(Node);
  }
  return Node != -1;
}

bool TAbstractStringHash::Find(const char* Key, int32_t KeyLen, int32_t& Item) {
  int32_t node, prev;
  if (!Locate(Key, KeyLen, node, prev)) return false;
  Item = GetNodeItem(node);
  return true;
}

TAddResult TAbstractStringHash::Add(const char* Key, int32_t KeyLen, int32_t Item,
                                    TDupStrategy DupStrategy) {
  int32_t node, prev;
  if (Locate(Key, KeyLen, node, prev)) {
    switch (DupStrategy) {
      case dsKeep:
        return arKept;
      case dsReplace:
        SetNodeItem(node, Item);
        return arReplaced;
      case dsAddDup: {
        int32_t n = AllocNode(Item, node);
        SetNodeNext(prev, n);
        CountEntry();
        return arAddedDup;
      }
      case dsRaise:
        throw Exception("duplicating hash item");
      default:
        throw Exception("unknown dup strategy");
    }
  }
  int32_t n = AllocNode(Item, -1);
  SetNodeNext(prev, n);
  CountEntry();
  return arAdded;
}

void TAbstractStringHash::CountEntry() {
  ++FEntryCount;
  if (FBits < MaxGrowBits && FEntryCount > (int32_t(1) << FBits)) Grow();
}

// ---------------------------------------------------------------------------

// The buffers must exist before the heads can be built, so the heads are
// made here rather than by the base constructor, whose virtual calls would
// not reach this class yet.
TStringHash::TStringHash(int32_t Bits, THashGetStrProc GetStr, int32_t EmptyValue,
                         TCaseMode CaseMode, LCID Locale)
    : TAbstractStringHash(Bits, GetStr, EmptyValue, CaseMode, Locale, false),
      FFreeNodes(std::make_unique<TLongBuffer>()),
      FNodes(std::make_unique<TObjectPoolBuffer>()) {
  // The heads and room for a quarter as many entries in one block: a table
  // is made to be filled, and its first entry would otherwise move every
  // head to a block of that size.
  const int32_t heads = int32_t(1) << FBits;
  FNodes->SetCapacity(heads + heads / 4);
  Clear();
}

TStringHash::TStringHash(int32_t Bits, THashGetStrProc GetStr, int32_t EmptyValue,
                         const std::array<uint8_t, 256>& CaseMap)
    : TStringHash(Bits, GetStr, EmptyValue, cmExact, 0) {
  FCaseMode = cmLocaleUpper;
  std::memcpy(FCaseMap, CaseMap.data(), 256);
}

TStringHash::~TStringHash() = default;

void TStringHash::ClearFor(int32_t Entries) {
  int32_t bits = 1;
  while (bits < MaxGrowBits && (int64_t(1) << bits) < Entries) ++bits;
  FStartBits = bits;
  const int32_t heads = int32_t(1) << bits;
  // The heads and every entry in one block, so filling never moves it; a
  // smaller set loaded after a bigger one gives the difference back.
  FNodes->SetCount(0);
  FFreeNodes->Clear();
  FNodes->SetCapacity(heads + std::max(Entries, 0));
  Clear();
}

void TStringHash::SetNode(int32_t Index, int32_t Item, int32_t Next) {
  FNodes->Item(Index) = {Item, Next};
}
void TStringHash::SetNodeItem(int32_t Index, int32_t Item) {
  FNodes->Item(Index).Item = Item;
}
void TStringHash::SetNodeNext(int32_t Index, int32_t Next) {
  FNodes->Item(Index).Next = Next;
}
int32_t TStringHash::GetNodeItem(int32_t Index) {
  return FNodes->Item(Index).Item;
}
int32_t TStringHash::GetNodeNext(int32_t Index) {
  return FNodes->Item(Index).Next;
}
void TStringHash::GetNode(int32_t Index, int32_t& Item, int32_t& Next) {
  Item = FNodes->Item(Index).Item;
  Next = FNodes->Item(Index).Next;
}

int32_t TStringHash::AllocNode(int32_t Item, int32_t Next) {
  int32_t n;
  if (FFreeNodes->Count() > 0) {
    n = FFreeNodes->Item(FFreeNodes->High());
    FFreeNodes->SetCount(FFreeNodes->Count() - 1);
  } else {
    FNodes->AppendItem();
    n = FNodes->High();
  }
  SetNode(n, Item, Next);
  return n;
}

void TStringHash::FreeNode(int32_t Index) {
  FFreeNodes->Add(Index);
}

// The node array keeps the memory it has had: a table refilled after Clear
// (a pattern set loaded again) grows back within it instead of allocating
// anew, and Grow, which empties the array, has room for the entries it
// rechains. The destructor gives the memory back.
void TStringHash::InitNodes(int32_t Count, int32_t Item, int32_t Next) {
  FNodes->SetCount(Count);
  // The heads are all alike: one is written and copied in doubling blocks,
  // a few block moves for the thousands of heads a table starts with.
  THashNode* nodes = FNodes->Items().data();
  if (Count > 0) nodes[0] = {Item, Next};
  for (int32_t done = 1; done < Count;) {
    const int32_t n = std::min(done, Count - done);
    std::memcpy(nodes + done, nodes, size_t(n) * sizeof(THashNode));
    done += n;
  }
  FFreeNodes->Clear();
}
