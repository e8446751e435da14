#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "platform/os/Object.h"

class TStream;

// What ProcessItems is asked to do with a run of slots.
enum TItemAction : uint8_t {
  iaInitialize,  // prepare fresh slots (allocation, or vacated by a deletion)
  iaFinalize,    // release slots before their memory is freed or overwritten
};

class TAbstractBuffer : public TObject {};

// A growable array of fixed-size items in one heap block, with a growth
// fraction FGrowNum / FGrowDen and an item hook (ProcessItems) that creates
// and frees what items own.
//
// Contract: slots 0..FCount-1 are live; FCount..FCapacity-1 are spare but
// already initialised. Every slot is initialised once when it comes into
// existence and finalised once before it goes away. Items are moved by
// plain byte copies, so an item type must be trivially relocatable: what an
// item owns is held by pointer (a std::string or an object inside an item is
// not allowed).
//
// The items pointer is reached only through GetData and SetData, never
// through FData directly, so that a subclass can hold it in a typed field of
// its own (see TTypedBuffer).
//
// The destructor finalises every slot up to the capacity. A subclass whose
// ProcessItems does work, or that holds the items pointer itself, must call
// FreeItems() in its own destructor: by the time the base destructor runs,
// the overrides can no longer be reached.
class TBuffer : public TAbstractBuffer {
 public:
  explicit TBuffer(int32_t ItemSize);
  ~TBuffer() override;
  TBuffer(const TBuffer&) = delete;
  TBuffer& operator=(const TBuffer&) = delete;

  // Live items, and the index of the last one (-1 when empty): the item
  // just appended.
  int32_t Count() const { return FCount; }
  int32_t High() const { return FHigh; }
  int32_t Capacity() const { return FCapacity; }
  int32_t ItemSize() const { return FItemSize; }

  virtual void SetCount(int32_t NewCount);
  // The items pointer, and where a new block is handed over.
  virtual void* GetData() const;
  virtual void SetData(void* Data);
  virtual void ProcessItems(void* Items, TItemAction Action, int32_t Count);
  virtual int32_t Compare(const void* A, const void* B);
  virtual void DoClear();
  virtual int32_t MemoryUsed();
  // FItemSize * FCount bytes, no header.
  virtual void SaveToStream(TStream& Stream);
  virtual void LoadFromStream(TStream& Stream, int32_t Count);

  void Clear() { DoClear(); }
  void AppendItem() { SetCount(FCount + 1); }
  // Index counts from 0; no range check.
  void* ItemPtr(int32_t Index) {
    return static_cast<char*>(GetData()) + intptr_t(Index) * FItemSize;
  }
  void DeleteItems(int32_t Index, int32_t Count) { DeleteRange(Index, Count, true); }
  void DeleteRange(int32_t Index, int32_t Count, bool Finalize);
  void TrimCapacity();
  void SetCapacity(int32_t NewCapacity);

 protected:
  // Sets the count and touches no item: only the buffer's own growth and
  // deletion may move the line between live and spare slots.
  void StoreCount(int32_t N) {
    FCount = N;
    FHigh = N - 1;
  }
  void ProcessRange(TItemAction Action, int32_t First, int32_t Last);
  void ReleaseItems(bool Free, bool Finalize, int32_t Start);
  // Finalises every slot and frees the block (what destruction does).
  void FreeItems() { ReleaseItems(true, true, 0); }

  int32_t FGrowNum = 1;
  int32_t FGrowDen = 2;

 private:
  int32_t FCount = 0;
  int32_t FHigh = -1;
  int32_t FCapacity = 0;
  int32_t FItemSize = 0;
  void* FData = nullptr;
};

// A buffer of T items, held through FItems, the typed items pointer, and
// read through Item (an index from 0 inside the live items, checked in debug
// builds), Last or Items (the live items as one span).
// Fresh slots are zero-filled; a subclass whose items own something
// overrides ProcessItems with ProcessOwned.
template <class T>
class TTypedBuffer : public TBuffer {
  static_assert(std::is_trivially_copyable_v<T>, "buffer items are moved by byte copies");

 public:
  TTypedBuffer() : TBuffer(sizeof(T)) {}
  ~TTypedBuffer() override { FreeItems(); }
  void* GetData() const final { return FItems; }
  void SetData(void* Data) final { FItems = static_cast<T*>(Data); }
  void ProcessItems(void* Items, TItemAction Action, int32_t Count) override {
    if (Action == iaInitialize && Count > 0) std::memset(Items, 0, size_t(Count) * sizeof(T));
  }

  T& Item(int32_t Index) {
    assert(Index >= 0 && Index < Count() && "buffer index outside the live items");
    return FItems[Index];
  }
  const T& Item(int32_t Index) const {
    assert(Index >= 0 && Index < Count() && "buffer index outside the live items");
    return FItems[Index];
  }
  T& Last() { return Item(High()); }
  const T& Last() const { return Item(High()); }
  std::span<T> Items() { return {FItems, size_t(Count())}; }
  std::span<const T> Items() const { return {FItems, size_t(Count())}; }

 protected:
  // The item hook of items that own something. Fresh slots are zero-filled
  // and Make gives each what it owns; when Make throws, Unmake takes back
  // what this call gave, the failing slot included, so no slot is left half
  // made, and the exception goes on. Finalised slots go through Unmake.
  // Unmake must not throw and must accept a zero-filled or half-made item.
  template <class TMake, class TUnmake>
  static void ProcessOwned(void* Items, TItemAction Action, int32_t Count, TMake&& Make,
                           TUnmake&& Unmake) {
    auto* items = static_cast<T*>(Items);
    if (Action == iaFinalize) {
      for (int32_t i = 0; i < Count; ++i) Unmake(items[i]);
      return;
    }
    if (Count <= 0) return;
    std::memset(Items, 0, size_t(Count) * sizeof(T));
    int32_t i = 0;
    try {
      for (; i < Count; ++i) Make(items[i]);
    } catch (...) {
      for (int32_t k = i; k >= 0; --k) Unmake(items[k]);
      throw;
    }
  }

 private:
  T* FItems = nullptr;
};

// Zero-filled 16-bit items.
class TWordBuffer : public TTypedBuffer<uint16_t> {};

// Zero-filled signed 32-bit items.
class TLongBuffer : public TTypedBuffer<int32_t> {
 public:
  // First minus second, wrapping around in 32 bits.
  int32_t Compare(const void* A, const void* B) override;
  // Appends a value; returns its index.
  int32_t Add(int32_t Value);
};

// Zero-filled byte items.
class TCharBuffer : public TTypedBuffer<char> {
 public:
  void AddChar(char C);
  void AddBytes(const void* P, int32_t N);
};
