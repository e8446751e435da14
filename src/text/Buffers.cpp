#include "text/Buffers.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/os/Exceptions.h"
#include "platform/os/Stream.h"

namespace {

// Frees a block obtained from std::malloc; the block being built in
// SetCapacity is held by one so that a throwing hook cannot leak it.
struct TBlockFree {
  void operator()(void* P) const { std::free(P); }
};

}  // namespace

TBuffer::TBuffer(int32_t ItemSize) : FItemSize(ItemSize) {
  FGrowNum = 1;
  FGrowDen = 2;
  StoreCount(0);
}

// Only the base hook is reachable from here: subclasses with a working hook
// have already released their slots through FreeItems().
TBuffer::~TBuffer() {
  ReleaseItems(true, true, 0);
}

void TBuffer::SetCount(int32_t NewCount) {
  if (NewCount == FCount || NewCount < 0) return;
  if (NewCount > FCapacity) {
    // Headroom only for a step that is small against what is already held;
    // the first growth and any large jump allocate exactly what was asked.
    // Worked in 64 bits: the products can pass 2^31 for large buffers.
    int64_t headroom = 0;
    if (FGrowDen != 0 && int64_t(NewCount - FCount) * FGrowDen < int64_t(FCount) * FGrowNum)
      headroom = int64_t(NewCount) * FGrowNum / FGrowDen;
    int64_t capacity = int64_t(NewCount) + headroom;
    if (capacity > std::numeric_limits<int32_t>::max())
      capacity = std::numeric_limits<int32_t>::max();
    SetCapacity(int32_t(capacity));
    StoreCount(NewCount);
  } else if (NewCount < FCount) {
    DeleteRange(NewCount, FCount - NewCount, true);
  } else {
    // These slots were initialised when they were allocated or vacated.
    StoreCount(NewCount);
  }
}

void* TBuffer::GetData() const {
  return FData;
}

void TBuffer::SetData(void* Data) {
  FData = Data;
}

void TBuffer::ProcessItems(void*, TItemAction, int32_t) {}

int32_t TBuffer::Compare(const void*, const void*) {
  return 0;
}

void TBuffer::DoClear() {
  SetCount(0);
}

int32_t TBuffer::MemoryUsed() {
  int64_t used = int64_t(sizeof(*this)) + int64_t(FCapacity) * FItemSize;
  return used > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                    : int32_t(used);
}

void TBuffer::SaveToStream(TStream& Stream) {
  Stream.WriteBuffer(GetData(), int64_t(FItemSize) * FCount);
}

void TBuffer::LoadFromStream(TStream& Stream, int32_t Count) {
  SetCount(Count);
  Stream.ReadBuffer(GetData(), int64_t(FItemSize) * FCount);
}

void TBuffer::DeleteRange(int32_t Index, int32_t Count, bool Finalize) {
  if (FCount < 1 || Count < 1 || Index < 0 || int64_t(Index) + Count - 1 > FCount - 1) return;
  char* items = static_cast<char*>(GetData());
  if (Finalize) ProcessItems(items + intptr_t(Index) * FItemSize, iaFinalize, Count);
  int32_t tail = FCount - (Index + Count);
  if (tail > 0)
    std::memmove(items + intptr_t(Index) * FItemSize, items + intptr_t(Index + Count) * FItemSize,
                 size_t(tail) * size_t(FItemSize));
  // The vacated end of the live range now holds stale copies of moved items:
  // it is initialised afresh without being finalised.
  ProcessItems(items + intptr_t(FCount - Count) * FItemSize, iaInitialize, Count);
  StoreCount(FCount - Count);
}

void TBuffer::TrimCapacity() {
  if (FCount != FCapacity) SetCapacity(FCount);
}

void TBuffer::SetCapacity(int32_t NewCapacity) {
  // A capacity below the live count would drop live items without
  // finalising them; such a request is ignored like any other out of range.
  if (NewCapacity < FCount || NewCapacity < 0) return;
  size_t used = size_t(FItemSize) * size_t(FCount);
  int32_t fresh = NewCapacity - FCount;
  size_t bytes = size_t(FItemSize) * size_t(NewCapacity);
  std::unique_ptr<void, TBlockFree> block;
  if (bytes > 0) {
    block.reset(std::malloc(bytes));
    if (!block) throw EOutOfMemory("Out of memory");
  }
  if (fresh > 0) ProcessItems(static_cast<char*>(block.get()) + used, iaInitialize, fresh);
  if (void* old = GetData()) {
    if (FCount > 0) std::memcpy(block.get(), old, used);
    // The live items were moved, so only the old spare slots are finalised.
    ReleaseItems(true, true, FCount);
  }
  FCapacity = NewCapacity;
  SetData(block.release());
}

void TBuffer::ProcessRange(TItemAction Action, int32_t First, int32_t Last) {
  if (Last < First) return;
  ProcessItems(ItemPtr(First), Action, Last - First + 1);
}

void TBuffer::ReleaseItems(bool Free, bool Finalize, int32_t Start) {
  void* data = GetData();
  if (data == nullptr || FCapacity == 0) return;
  if (Finalize && FCapacity - Start > 0) ProcessRange(iaFinalize, Start, FCapacity - 1);
  if (Free) {
    std::free(data);
    SetData(nullptr);
  }
}

int32_t TLongBuffer::Compare(const void* A, const void* B) {
  int32_t a, b;
  std::memcpy(&a, A, sizeof a);
  std::memcpy(&b, B, sizeof b);
  return int32_t(uint32_t(a) - uint32_t(b));
}

int32_t TLongBuffer::Add(int32_t Value) {
  AppendItem();
  Last() = Value;
  return High();
}

void TCharBuffer::AddChar(char C) {
  AppendItem();
  Last() = C;
}

void TCharBuffer::AddBytes(const void* P, int32_t N) {
  if (N <= 0 || int64_t(Count()) + N > std::numeric_limits<int32_t>::max()) return;
  SetCount(Count() + N);
  if (P != nullptr) std::memcpy(&Item(Count() - N), P, size_t(N));
}
