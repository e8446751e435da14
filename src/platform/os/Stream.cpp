/*
 * Turns the single calls Read and Write, each capped at INT32_MAX bytes, into whole-buffer
 * transfers that throw when a call moves nothing, and gives TMemoryStream reads and writes at its
 * own position over a vector that grows as it is written.
 */
#include "platform/os/Stream.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/os/Exceptions.h"

namespace {
// Read and Write move at most INT32_MAX bytes a call.
int32_t Chunk(int64_t Left) {
  return int32_t(std::min<int64_t>(Left, INT32_MAX));
}
}  // namespace

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  auto* p = static_cast<uint8_t*>(Buffer);
  while (Count > 0) {
    const int32_t n = Read(p, Chunk(Count));
    // A call that moves nothing ends the loop with an error instead of spinning for ever.
    if (n <= 0) throw EReadError("Stream read error");
    p += n;
    Count -= n;
  }
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  auto* p = static_cast<const uint8_t*>(Buffer);
  while (Count > 0) {
    const int32_t n = Write(p, Chunk(Count));
    if (n <= 0) throw EFileStreamError("Stream write error");
    p += n;
    Count -= n;
  }
}

int32_t TMemoryStream::Read(void* Buffer, int32_t Count) {
  if (Count <= 0 || FPosition < 0 || FPosition >= Size()) return 0;
  // Size 10, position 7, Count 5: only 3 bytes are copied.
  const int32_t n = int32_t(std::min<int64_t>(Count, Size() - FPosition));
  std::memcpy(Buffer, FData.data() + FPosition, size_t(n));
  FPosition += n;
  return n;
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0 || FPosition < 0) return 0;
  const int64_t end = FPosition + Count;
  // Writing past the end leaves a zero-filled gap, as a file would.
  if (end > Size()) FData.resize(size_t(end));
  std::memcpy(FData.data() + FPosition, Buffer, size_t(Count));
  FPosition = end;
  return Count;
}
