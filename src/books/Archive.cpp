#include "books/Archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <memory>

TUnpackBudget::TUnpackBudget(size_t FileSize) {
  constexpr size_t floor = size_t(1) << 20;
  const size_t ratio = FileSize > AbsoluteLimit / Ratio ? AbsoluteLimit : FileSize * Ratio;
  FLimit = std::min(AbsoluteLimit, std::max(ratio, floor));
}

bool TUnpackBudget::Take(size_t N) {
  if (!Fits(N)) {
    MarkExceeded(FLimit == AbsoluteLimit);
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

// What reading a member's data came to.
enum TMemberRead : uint8_t { mrWhole, mrDamaged, mrOverBudget };

// Hands the data of the current member to Add in pieces read into one small
// buffer, so that what is kept grows with what the member holds. Add says
// false to stop.
// Add also learns how many bytes of the archive have been read so far.
template <typename TAdd>
TMemberRead ReadMemberData(archive* A, TAdd&& Add) {
  constexpr size_t piece = size_t(64) << 10;
  const std::unique_ptr<char[]> buffer(new char[piece]);
  for (;;) {
    const la_ssize_t n = archive_read_data(A, buffer.get(), piece);
    if (n < 0) return mrDamaged;
    if (n == 0) return mrWhole;
    const la_int64_t consumed = archive_filter_bytes(A, -1);
    if (!Add(buffer.get(), size_t(n), size_t(consumed > 0 ? consumed : 0))) return mrOverBudget;
  }
}

// Appends the current member to Out as long as the budget lasts: each
// piece is taken from the budget before it is kept.
TMemberRead AppendMemberData(archive* A, TUnpackBudget& Budget, std::string& Out) {
  return ReadMemberData(A, [&](const char* P, size_t N, size_t) {
    if (!Budget.Take(N)) return false;
    Out.append(P, N);
    return true;
  });
}

TArchive OpenCompressed(const char* Data, size_t Size) {
  TArchive a(archive_read_new());
  if (!a) return a;
  // Only the filters libarchive runs itself: the catch-all would also start
  // outside programs for formats it has no library for.
  archive_read_support_filter_gzip(a.get());
  archive_read_support_filter_bzip2(a.get());
  archive_read_support_filter_xz(a.get());
  archive_read_support_format_raw(a.get());
  if (archive_read_open_memory(a.get(), Data, Size) != ARCHIVE_OK) return nullptr;
  archive_entry* entry = nullptr;
  if (archive_read_next_header(a.get(), &entry) != ARCHIVE_OK) return nullptr;
  // A header the filters do not take leaves the data as it is: not unpacked.
  if (archive_filter_code(a.get(), 0) == ARCHIVE_FILTER_NONE) return nullptr;
  return a;
}

struct TInflateEnd {
  void operator()(z_stream* Z) const { inflateEnd(Z); }
};

// Hands what gzip data (one member or several in a row) inflates to to Add
// in pieces. zlib gives every byte decoded before damage or a cut, where
// libarchive drops the block it was filling.
template <typename TAdd>
TMemberRead InflateGzip(const char* Data, size_t Size, TAdd&& Add) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return mrDamaged;
  const std::unique_ptr<z_stream, TInflateEnd> owner(&z);
  constexpr size_t piece = size_t(64) << 10;
  const std::unique_ptr<unsigned char[]> buffer(new unsigned char[piece]);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data));
  size_t left = Size;
  for (;;) {
    if (z.avail_in == 0) {
      const auto n = uInt(std::min<size_t>(left, 1u << 30));
      z.avail_in = n;
      left -= n;
    }
    z.next_out = buffer.get();
    z.avail_out = uInt(piece);
    const int status = inflate(&z, Z_NO_FLUSH);
    const size_t made = piece - z.avail_out;
    const size_t consumed = Size - left - z.avail_in;
    if (made > 0 && !Add(reinterpret_cast<const char*>(buffer.get()), made, consumed))
      return mrOverBudget;
    if (status == Z_STREAM_END) {
      // Another member may follow; anything else after the end is ignored,
      // as gzip does with trailing zeros.
      if (z.avail_in == 0 && left == 0) return mrWhole;
      if (z.avail_in < 2 || z.next_in[0] != 0x1F || z.next_in[1] != 0x8B) return mrWhole;
      if (inflateReset(&z) != Z_OK) return mrDamaged;
      continue;
    }
    if (status != Z_OK) return mrDamaged;
    if (made == 0 && z.avail_in == 0 && left == 0) return mrDamaged;  // cut short
  }
}

// Reads the data of a compressed file for Add: gzip through zlib, bzip2 and
// xz through libarchive. Nothing when it is none of them.
template <typename TAdd>
std::optional<TMemberRead> ReadCompressed(const char* Data, size_t Size, TAdd&& Add) {
  if (Size >= 2 && uint8_t(Data[0]) == 0x1F && uint8_t(Data[1]) == 0x8B)
    return InflateGzip(Data, Size, Add);
  TArchive a = OpenCompressed(Data, Size);
  if (!a) return std::nullopt;
  return ReadMemberData(a.get(), Add);
}

}  // namespace

std::optional<TUnpacked> UnpackCompressed(const char* Data, size_t Size, TUnpackBudget& Budget) {
  // First the size: a bomb stops here, having held no more than a piece.
  // A bomb shows its ratio from the start: what has been read so far may
  // not unpack to more than the ratio allows for the whole file.
  size_t total = 0;
  bool absolute = false;
  const std::optional<TMemberRead> read =
      ReadCompressed(Data, Size, [&](const char*, size_t N, size_t Consumed) {
        if (!TUnpackBudget(Consumed).Fits(total + N)) return false;
        if (!Budget.Fits(total + N)) {
          absolute = Budget.Limit() == TUnpackBudget::AbsoluteLimit;
          return false;
        }
        total += N;
        return true;
      });
  if (!read) return std::nullopt;
  const TMemberRead counted = *read;
  if (counted == mrOverBudget) {
    Budget.MarkExceeded(absolute);
    return std::nullopt;
  }
  // A stream cut short still gives the text up to the damage.
  if (total == 0) return std::nullopt;
  TUnpacked out;
  out.Data.reserve(total);
  size_t kept = 0;
  ReadCompressed(Data, Size, [&](const char* P, size_t N, size_t) {
    N = std::min(N, total - kept);
    out.Data.append(P, N);
    kept += N;
    return kept < total;
  });
  Budget.Take(out.Data.size());
  out.Damaged = counted == mrDamaged;
  return out;
}

TZipEntries ReadZipEntries(const char* Data, size_t Size,
                           const std::function<bool(const std::string&)>& Want,
                           TUnpackBudget& Budget) {
  TZipEntries out;
  TArchive a(archive_read_new());
  if (!a) return out;
  archive_read_support_format_zip(a.get());
  if (archive_read_open_memory(a.get(), Data, Size) != ARCHIVE_OK) return out;
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(a.get(), &entry);
    if (status == ARCHIVE_EOF) {
      out.Ok = true;
      return out;
    }
    // A warning still gives the member; anything worse ends the walk, since
    // the reader cannot be trusted to find the next member.
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
      out.Ok = !out.Entries.empty();
      return out;
    }
    const char* name = archive_entry_pathname(entry);
    TZipEntry member;
    member.Name = name != nullptr ? name : "";
    if (archive_entry_filetype(entry) == AE_IFREG && Want(member.Name)) {
      // The size the archive states sizes the block once; a member that
      // states more than the budget has left is not unpacked at all.
      if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
        const auto stated = size_t(archive_entry_size(entry));
        if (!Budget.Fits(stated)) {
          Budget.MarkExceeded(Budget.Limit() == TUnpackBudget::AbsoluteLimit);
          return out;
        }
        member.Data.reserve(stated);
      }
      const TMemberRead read = AppendMemberData(a.get(), Budget, member.Data);
      if (read == mrOverBudget) return out;
      member.Read = read == mrWhole;
      if (!member.Read) {
        member.Data.clear();
        member.Data.shrink_to_fit();
      }
    }
    out.Entries.push_back(std::move(member));
  }
}
