#include "platform/os/MemoryAdvice.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

constexpr size_t HugePageSize = size_t(2) << 20;
constexpr size_t HugePageThreshold = size_t(8) << 20;

// Advises the whole Align-sized pages inside [Block, Block + Size), if any;
// a system that says no just goes on as before.
[[maybe_unused]] void AdviseInside(void* Block, size_t Size, uintptr_t Align, int Advice) {
  const auto begin = (reinterpret_cast<uintptr_t>(Block) + Align - 1) & ~(Align - 1);
  const auto end = (reinterpret_cast<uintptr_t>(Block) + Size) & ~(Align - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, Advice);
}

}  // namespace

void AdviseHugePages(void* Block, size_t Size) {
#if defined(MADV_HUGEPAGE)
  if (Size < HugePageThreshold) return;
  // Only the 2 MiB-aligned inside of the block is advised.
  AdviseInside(Block, Size, HugePageSize, MADV_HUGEPAGE);
#else
  (void)Block;
  (void)Size;
#endif
}

void ReleasePages(void* Block, size_t Size) {
#if defined(MADV_DONTNEED)
  AdviseInside(Block, Size, uintptr_t(sysconf(_SC_PAGESIZE)), MADV_DONTNEED);
#else
  (void)Block;
  (void)Size;
#endif
}
