#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// How much a book file may unpack to and produce in all: 1 GiB, and no more
// than 200 times the file's own size (but at least 1 MiB, so that a tiny
// compressed text is never refused). Archives that would go past it are zip
// bombs or damaged; reading stops there. One budget serves a whole book: its
// members, what they unpack to and the text read from them.
class TUnpackBudget {
 public:
  explicit TUnpackBudget(size_t FileSize);
  // Takes N more bytes from the budget; false when that goes past it.
  bool Take(size_t N);
  // Whether N more bytes would still fit, without taking them.
  bool Fits(size_t N) const { return N <= FLimit - FUsed; }
  // The reading stopped past the budget; Absolute when it is the 1 GiB
  // limit that stopped it rather than the file's ratio.
  void MarkExceeded(bool Absolute) {
    FExceeded = true;
    FHitAbsolute = Absolute;
  }
  bool Exceeded() const { return FExceeded; }
  size_t Limit() const { return FLimit; }
  size_t Left() const { return FLimit - FUsed; }
  // Which of the two limits stopped the reading: the 1 GiB one or the ratio.
  bool HitAbsoluteLimit() const { return FHitAbsolute; }
  static constexpr size_t AbsoluteLimit = size_t(1) << 30;
  static constexpr size_t Ratio = 200;

 private:
  size_t FLimit;
  size_t FUsed = 0;
  bool FExceeded = false;
  bool FHitAbsolute = false;
};

// What a gzip, bzip2 or xz file (layers of them stacked) unpacks to.
struct TUnpacked {
  std::string Data;
  bool Damaged = false;  // the stream breaks off: Data is what came before the damage
};

// The data of a gzip, bzip2 or xz file, unpacked. Nothing when the data
// cannot be unpacked at all or the budget runs out (Budget.Exceeded() tells
// which). The data is first counted and only then kept, so that a bomb is
// refused without holding what it unpacks to.
std::optional<TUnpacked> UnpackCompressed(const char* Data, size_t Size, TUnpackBudget& Budget);

// One member of a zip archive. Data is filled only for the members asked for.
struct TZipEntry {
  std::string Name;
  std::string Data;
  bool Read = false;  // Data holds the whole member
};

// Walks the members of the zip archive in Data in their order, reading those
// for which Want(name) says so (members that cannot be unpacked, encrypted
// ones for instance, stay unread). Ok is false when the archive cannot be
// opened or the budget runs out; Entries then holds the members walked so far.
struct TZipEntries {
  std::vector<TZipEntry> Entries;
  bool Ok = false;
};
TZipEntries ReadZipEntries(const char* Data, size_t Size,
                           const std::function<bool(const std::string&)>& Want,
                           TUnpackBudget& Budget);
