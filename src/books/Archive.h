#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// How much a book file may unpack to in all: 1 GiB, and no more than 200
// times the file's own size (but at least 1 MiB, so that a tiny compressed
// text is never refused). Archives that would go past it are zip bombs or
// damaged; reading stops there.
class TUnpackBudget {
 public:
  explicit TUnpackBudget(size_t FileSize);
  // Takes N more bytes from the budget; false when that goes past it.
  bool Take(size_t N);
  bool Exceeded() const { return FExceeded; }
  size_t Limit() const { return FLimit; }
  // Which of the two limits stopped the reading: the 1 GiB one or the ratio.
  bool HitAbsoluteLimit() const { return FLimit == AbsoluteLimit; }
  static constexpr size_t AbsoluteLimit = size_t(1) << 30;
  static constexpr size_t Ratio = 200;

 private:
  size_t FLimit;
  size_t FUsed = 0;
  bool FExceeded = false;
};

// The data of a gzip, bzip2 or xz file (layers of them stacked), unpacked.
// Nothing when the data cannot be unpacked at all or the budget runs out
// (Budget.Exceeded() tells which).
std::optional<std::string> UnpackCompressed(const char* Data, size_t Size, TUnpackBudget& Budget);

// One member of a zip archive. Data is filled only for the members asked for.
struct TZipEntry {
  std::string Name;
  std::string Data;
  bool Read = false;  // Data holds the whole member
};

// Walks the members of the zip archive in Data in their order, reading those
// for which Want(name) says so (members that cannot be unpacked, encrypted
// ones for instance, stay unread). False when the archive cannot be opened
// or the budget runs out; Entries then holds the members walked so far.
bool ReadZipEntries(const char* Data, size_t Size,
                    const std::function<bool(const std::string&)>& Want, TUnpackBudget& Budget,
                    std::vector<TZipEntry>& Entries);
