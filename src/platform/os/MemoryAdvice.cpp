#include "platform/os/MemoryAdvice.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

constexpr size_t HugePageSize = size_t(2) << 20;
constexpr size_t HugePageThreshold = size_t(8) << 20;

}  // namespace

void AdviseHugePages(void* Block, size_t Size) {
#if defined(MADV_HUGEPAGE)
  if (Size < HugePageThreshold) return;
  // Only the 2 MiB-aligned inside of the block is advised.
  const auto begin = (reinterpret_cast<uintptr_t>(Block) + HugePageSize - 1) & ~(HugePageSize - 1);
  const auto end = (reinterpret_cast<uintptr_t>(Block) + Size) & ~(HugePageSize - 1);
  // A system that says no just keeps its small pages.
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)Block;
  (void)Size;
#endif
}

void ReleasePages(void* Block, size_t Size) {
#if defined(MADV_DONTNEED)
  const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<uintptr_t>(Block) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<uintptr_t>(Block) + Size) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#else
  (void)Block;
  (void)Size;
#endif
}
