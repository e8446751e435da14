#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/encoding/Nls.h"
#include "platform/os/Object.h"
#include "text/Buffers.h"

// A hash table from byte strings to 32-bit item numbers that keeps no key
// text: whenever it must compare keys it asks its owner, through a
// THashGetStrProc, where the key of an item is. Keys are hashed and compared
// through a 256-byte case map, so a table can ignore letter case the way a
// locale does.

// Where the key of Item is. The table sets Key to nullptr and KeyLen to 0
// before each call; a Key left at nullptr means the item has no key.
// A code pointer plus the object it works for, like a bound method.
struct THashGetStrProc {
  using TCode = void (*)(void* Self, int32_t Item, const char*& Key, int32_t& KeyLen);
  TCode Code = nullptr;
  void* Self = nullptr;

  void operator()(int32_t Item, const char*& Key, int32_t& KeyLen) const {
    Code(Self, Item, Key, KeyLen);
  }

  // Binds a member function: THashGetStrProc::Of<&TOwner::GetKey>(this).
  template <auto Method, class T>
  static THashGetStrProc Of(T* Object) {
    return {[](void* s, int32_t Item, const char*& Key, int32_t& KeyLen) {
              (static_cast<T*>(s)->*Method)(Item, Key, KeyLen);
            },
            Object};
  }
};

enum TCaseMode : uint8_t {
  cmExact,        // every byte is itself
  cmCharUpper,    // each byte upper-cased on its own by CharUpperBuffA
  cmLocaleUpper,  // the 256 bytes upper-cased in one LCMapStringA call
};

// What Add does with a key that is already present.
enum TDupStrategy : uint8_t {
  dsKeep,     // keep the existing entry
  dsReplace,  // overwrite its item
  dsAddDup,   // put a new node in front of it
  dsRaise,    // raise "duplicating hash item"
};

enum TAddResult : uint8_t { arKept, arAdded, arReplaced, arAddedDup };

// Next is a node number; -1 ends a chain.
struct THashNode {
  int32_t Item;
  int32_t Next;
};

// The register of a CRC-32 (reflected polynomial $EDB88320) run from
// $FFFFFFFF over the mapped key, without the final inversion, masked to a
// bucket. The empty key belongs to bucket 0.
uint32_t HashKey(const char* Key, int32_t KeyLen, uint32_t Mask, const uint8_t* CaseMap);

// CRC-32's generator polynomial, bit-reversed, and the register's start.
constexpr uint32_t CrcPolynomial = 0xEDB88320u;
constexpr uint32_t CrcStart = 0xFFFFFFFFu;

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ CrcPolynomial : c >> 1;
    t[i] = c;
  }
  return t;
}
inline constexpr std::array<uint32_t, 256> CrcTable = MakeCrcTable();
static_assert(CrcTable[1] == 0x77073096u && CrcTable[255] == 0x2D02EF8Du);

// One step of that register, for callers that grow a key byte by byte and
// want every prefix's bucket in O(1).
inline uint32_t CrcStep(uint32_t R, uint8_t MappedByte) {
  return CrcTable[(MappedByte ^ R) & 0xFF] ^ (R >> 8);
}

// The algorithm: case map, hashing, chain walk and insertion. Node storage is
// reached through the virtual operations only.
//
// Invariant: nodes 0 .. 2^FBits - 1 are the bucket heads; they hold
// FEmptyValue and never match. Entries live in nodes appended after them,
// chained from their bucket's head in order of insertion.
//
// The table starts with the 2^Bits buckets it was given and doubles them
// whenever the entries outnumber the buckets, so chains stay short and
// filling it stays linear however many keys it gets. Growing keeps the
// order of every chain's keys, so Find gives the same item before and after.
// Clear returns to the starting size.
class TAbstractStringHash : public TObject {
 public:
  // Bits 0 is taken as 1. Raises "Valid HashGetStrProc expected" for a
  // GetStr without code and "CharUpperBuff failed" when cmCharUpper cannot
  // map a byte.
  TAbstractStringHash(int32_t Bits, THashGetStrProc GetStr, int32_t EmptyValue, TCaseMode CaseMode,
                      LCID Locale, bool InitNow);

  // Drops every entry: the node array shrinks back to the heads (keeping
  // its memory for the next fill).
  void Clear();
  // The key bytes are not copied: they must be what GetStr returns for Item
  // from now on.
  TAddResult Add(const char* Key, int32_t KeyLen, int32_t Item, TDupStrategy DupStrategy);
  // Item of the first matching node of the chain; Item untouched on failure.
  bool Find(const char* Key, int32_t KeyLen, int32_t& Item);
  bool Locate(const char* Key, int32_t KeyLen, int32_t& Node, int32_t& Prev);
  bool KeyMatches(int32_t Node, const char* Key, int32_t KeyLen);

  // The current number of bucket bits; the starting one is StartBits.
  int32_t Bits() const { return FBits; }
  int32_t StartBits() const { return FStartBits; }
  // Entries added since the last Clear (duplicates included).
  int32_t EntryCount() const { return FEntryCount; }
  uint32_t Mask() const { return uint32_t((uint64_t(1) << FBits) - 1); }
  const uint8_t* CaseMap() const { return FCaseMap; }
  int32_t EmptyValue() const { return FEmptyValue; }
  TCaseMode CaseMode() const { return FCaseMode; }
  LCID Locale() const { return FLocale; }

 protected:
  virtual void SetNode(int32_t Index, int32_t Item, int32_t Next) = 0;
  virtual void SetNodeItem(int32_t Index, int32_t Item) = 0;
  virtual void SetNodeNext(int32_t Index, int32_t Next) = 0;
  virtual int32_t AllocNode(int32_t Item, int32_t Next) = 0;
  virtual int32_t GetNodeItem(int32_t Index) = 0;
  virtual int32_t GetNodeNext(int32_t Index) = 0;
  virtual void GetNode(int32_t Index, int32_t& Item, int32_t& Next) = 0;
  virtual void FreeNode(int32_t Index) = 0;
  virtual void InitNodes(int32_t Count, int32_t Item, int32_t Next) = 0;

  int32_t FBits = 1;
  int32_t FStartBits = 1;
  int32_t FEntryCount = 0;
  THashGetStrProc FGetStr;
  uint8_t FCaseMap[256] = {};
  int32_t FEmptyValue = 0;
  TCaseMode FCaseMode = cmExact;
  LCID FLocale = 0;

 private:
  void BuildCaseMap();
  // Counts a new node and grows the table when it has filled up.
  void CountEntry();
  // Doubles the buckets and rechains every entry, each chain in its order.
  void Grow();
};

// The node array: THashNode items, zero-filled when they come into existence.
class TObjectPoolBuffer : public TTypedBuffer<THashNode> {
 public:
  TObjectPoolBuffer() { FGrowDen = 4; }
};

// Node storage in a TObjectPoolBuffer (a node's number is its index) with a
// stack of node numbers free for reuse. Usable as soon as it is constructed.
class TStringHash : public TAbstractStringHash {
 public:
  TStringHash(int32_t Bits, THashGetStrProc GetStr, int32_t EmptyValue, TCaseMode CaseMode,
              LCID Locale);
  // A table that compares keys through the given upper-case map (that of
  // a code page, say) rather than a locale's; its mode is cmLocaleUpper.
  TStringHash(int32_t Bits, THashGetStrProc GetStr, int32_t EmptyValue,
              const std::array<uint8_t, 256>& CaseMap);
  ~TStringHash() override;

  int32_t NodeCount() const { return FNodes->Count(); }
  // Drops every entry, as Clear does, and makes the table's starting size
  // the smallest that holds Entries keys without growing: a table refilled
  // from a counted source (a pattern file's tokens) costs memory in
  // proportion to what it holds, not a fixed block.
  void ClearFor(int32_t Entries);

  // Walks the chain of a bucket the caller has hashed itself and returns
  // the item of the first node Match accepts. Nodes holding FEmptyValue are
  // passed over. For callers that keep their own mapped copy of the keys.
  template <class TMatch>
  bool FindInBucket(uint32_t Bucket, TMatch&& Match, int32_t& Item) const {
    const THashNode* nodes = FNodes->Items().data();
    for (int32_t n = nodes[Bucket].Next; n != -1; n = nodes[n].Next) {
      int32_t it = nodes[n].Item;
      if (it != FEmptyValue && Match(it)) {
        Item = it;
        return true;
      }
    }
    return false;
  }

 protected:
  void SetNode(int32_t Index, int32_t Item, int32_t Next) override;
  void SetNodeItem(int32_t Index, int32_t Item) override;
  void SetNodeNext(int32_t Index, int32_t Next) override;
  int32_t AllocNode(int32_t Item, int32_t Next) override;
  int32_t GetNodeItem(int32_t Index) override;
  int32_t GetNodeNext(int32_t Index) override;
  void GetNode(int32_t Index, int32_t& Item, int32_t& Next) override;
  void FreeNode(int32_t Index) override;
  void InitNodes(int32_t Count, int32_t Item, int32_t Next) override;

 private:
  std::unique_ptr<TLongBuffer> FFreeNodes;
  std::unique_ptr<TObjectPoolBuffer> FNodes;
};
