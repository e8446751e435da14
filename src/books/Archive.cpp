#include "books/Archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

TUnpackBudget::TUnpackBudget(size_t FileSize) {
  constexpr size_t floor = size_t(1) << 20;
  const size_t ratio = FileSize > AbsoluteLimit / Ratio ? AbsoluteLimit : FileSize * Ratio;
  FLimit = std::min(AbsoluteLimit, std::max(ratio, floor));
}

bool TUnpackBudget::Take(size_t N) {
  if (N > FLimit - FUsed) {
    FExceeded = true;
    return false;
  }
  FUsed += N;
  return true;
}

namespace {

struct TArchiveFree {
  void operator()(archive* A) const { archive_read_free(A); }
};
using TArchive = std::unique_ptr<archive, TArchiveFree>;

// Appends the data of the current member to Out, in pieces, as long as the
// budget lasts. False on a damaged member or when the budget runs out.
bool AppendMemberData(archive* A, TUnpackBudget& Budget, std::string& Out) {
  constexpr size_t piece = size_t(256) << 10;
  for (;;) {
    const size_t old = Out.size();
    Out.resize(old + piece);
    const la_ssize_t n = archive_read_data(A, Out.data() + old, piece);
    if (n < 0) {
      Out.resize(old);
      return false;
    }
    Out.resize(old + size_t(n));
    if (n == 0) return true;
    if (!Budget.Take(size_t(n))) return false;
  }
}

}  // namespace

std::optional<std::string> UnpackCompressed(const char* Data, size_t Size, TUnpackBudget& Budget) {
  TArchive a(archive_read_new());
  if (!a) return std::nullopt;
  // Only the filters libarchive runs itself: the catch-all would also start
  // outside programs for formats it has no library for.
  archive_read_support_filter_gzip(a.get());
  archive_read_support_filter_bzip2(a.get());
  archive_read_support_filter_xz(a.get());
  archive_read_support_format_raw(a.get());
  if (archive_read_open_memory(a.get(), Data, Size) != ARCHIVE_OK) return std::nullopt;
  archive_entry* entry = nullptr;
  if (archive_read_next_header(a.get(), &entry) != ARCHIVE_OK) return std::nullopt;
  // A header the filters do not take leaves the data as it is: not unpacked.
  if (archive_filter_code(a.get(), 0) == ARCHIVE_FILTER_NONE) return std::nullopt;
  // A stream cut short still gives the text up to the damage.
  std::string out;
  if (AppendMemberData(a.get(), Budget, out) || (!Budget.Exceeded() && !out.empty())) return out;
  return std::nullopt;
}

bool ReadZipEntries(const char* Data, size_t Size,
                    const std::function<bool(const std::string&)>& Want, TUnpackBudget& Budget,
                    std::vector<TZipEntry>& Entries) {
  TArchive a(archive_read_new());
  if (!a) return false;
  archive_read_support_format_zip(a.get());
  if (archive_read_open_memory(a.get(), Data, Size) != ARCHIVE_OK) return false;
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(a.get(), &entry);
    if (status == ARCHIVE_EOF) return true;
    // A warning still gives the member; anything worse ends the walk, since
    // the reader cannot be trusted to find the next member.
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return !Entries.empty();
    const char* name = archive_entry_pathname(entry);
    TZipEntry member;
    member.Name = name != nullptr ? name : "";
    if (archive_entry_filetype(entry) == AE_IFREG && Want(member.Name)) {
      member.Read = AppendMemberData(a.get(), Budget, member.Data);
      if (Budget.Exceeded()) return false;
      if (!member.Read) member.Data.clear();
    }
    Entries.push_back(std::move(member));
  }
}
