#include "platform/os/VersionApi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/os/VersionBlockWriter.h"

namespace {

std::mutex ModuleNameLock;
std::string ModuleNameOverride;  // empty: the real program file

std::string RealModuleFileName() {
  std::string name(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", name.data(), name.size());
    if (n < 0) return {};
    if (size_t(n) < name.size()) {
      name.resize(size_t(n));
      return name;
    }
    // readlink truncates silently: a full buffer may be a cut name.
    name.resize(name.size() * 2);
  }
}

// A version block is one node whose length is a 16-bit number, so a section
// larger than that is not one; refusing it also keeps a hostile file from
// making us allocate what it claims.
constexpr uint64_t MaxBlockSize = 0xFFFF;

class TFileReader {
 public:
  explicit TFileReader(const char* FileName) {
    FFile = open(FileName, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (FFile >= 0 && fstat(FFile, &st) == 0 && S_ISREG(st.st_mode)) FSize = uint64_t(st.st_size);
  }
  ~TFileReader() {
    if (FFile >= 0) close(FFile);
  }
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;

  uint64_t Size() const { return FSize; }

  // Reads exactly Count bytes at Offset, all of which must lie in the file.
  bool Read(uint64_t Offset, void* Buffer, size_t Count) const {
    if (Offset > FSize || Count > FSize - Offset) return false;
    auto* out = static_cast<char*>(Buffer);
    while (Count > 0) {
      ssize_t n = pread(FFile, out, Count, off_t(Offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      out += n;
      Offset += uint64_t(n);
      Count -= size_t(n);
    }
    return true;
  }

 private:
  int FFile = -1;
  uint64_t FSize = 0;  // 0 also when the file is not a readable regular file
};

uint64_t Get(const uint8_t* p, int Bytes) {
  uint64_t v = 0;
  for (int i = Bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

struct TSection {
  uint64_t Offset;
  uint64_t Size;
};

constexpr uint32_t SHT_NOBITS = 8;
constexpr uint32_t SHN_XINDEX = 0xFFFF;

// Finds the version section of a little-endian ELF file (32- or 64-bit).
// Every number read from the file is checked against the file's size before
// it is used as a place to read from.
std::optional<TSection> FindVersionSection(const TFileReader& File) {
  uint8_t ident[64];
  if (!File.Read(0, ident, 52)) return std::nullopt;  // the smaller (32-bit) header
  if (std::memcmp(ident,
                  "\x7F"
                  "ELF",
                  4) != 0)
    return std::nullopt;
  const bool is64 = ident[4] == 2;
  if (!(ident[4] == 1 || is64) || ident[5] != 1) return std::nullopt;  // little-endian only
  if (is64 && !File.Read(0, ident, 64)) return std::nullopt;

  // Where the fields sit in the two header and section-header layouts.
  const int w = is64 ? 8 : 4;
  const uint64_t shoff = Get(ident + (is64 ? 0x28 : 0x20), w);
  const uint64_t shentsize = Get(ident + (is64 ? 0x3A : 0x2E), 2);
  uint64_t shnum = Get(ident + (is64 ? 0x3C : 0x30), 2);
  uint64_t shstrndx = Get(ident + (is64 ? 0x3E : 0x32), 2);
  const uint64_t entrySize = is64 ? 64 : 40;
  if (shoff == 0 || shentsize < entrySize) return std::nullopt;

  auto readEntry = [&](uint64_t Index, uint8_t* Entry) {
    if (Index >= (File.Size() - std::min(File.Size(), shoff)) / shentsize) return false;
    return File.Read(shoff + Index * shentsize, Entry, entrySize);
  };
  struct TEntry {
    uint32_t Name, Type, Link;
    uint64_t Offset, Size;
  };
  auto entry = [&](uint64_t Index) -> std::optional<TEntry> {
    uint8_t e[64];
    if (!readEntry(Index, e)) return std::nullopt;
    return TEntry{uint32_t(Get(e, 4)), uint32_t(Get(e + 4, 4)),
                  uint32_t(Get(e + (is64 ? 0x28 : 0x18), 4)), Get(e + (is64 ? 0x18 : 0x10), w),
                  Get(e + (is64 ? 0x20 : 0x14), w)};
  };

  // Counts that do not fit the header are kept in the first section header.
  if (shnum == 0 || shstrndx == SHN_XINDEX) {
    auto first = entry(0);
    if (!first) return std::nullopt;
    if (shnum == 0) shnum = first->Size;
    if (shstrndx == SHN_XINDEX) shstrndx = first->Link;
  }
  auto names = entry(shstrndx);
  if (!names || names->Type == SHT_NOBITS || names->Offset > File.Size() ||
      names->Size > File.Size() - names->Offset)
    return std::nullopt;

  // The name with its terminating zero.
  const std::string_view wanted(VersionSectionName.data(), VersionSectionName.size() + 1);
  char name[VersionSectionName.size() + 1];
  for (uint64_t i = 1; i < shnum; ++i) {
    auto e = entry(i);
    if (!e) return std::nullopt;  // past the end of the file: the table is cut
    if (e->Name >= names->Size || names->Size - e->Name < wanted.size()) continue;
    if (!File.Read(names->Offset + e->Name, name, wanted.size())) continue;
    if (std::string_view(name, wanted.size()) != wanted) continue;
    if (e->Type == SHT_NOBITS || e->Size == 0 || e->Size > MaxBlockSize ||
        e->Offset > File.Size() || e->Size > File.Size() - e->Offset)
      return std::nullopt;
    return TSection{e->Offset, e->Size};
  }
  return std::nullopt;
}

uint16_t Get16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}

size_t Align4(size_t x) {
  return (x + 3) & ~size_t(3);
}

// One node of a block, with its parts located and checked to lie inside the
// node, and the node inside its parent.
struct TNode {
  size_t Start, End;  // the node: [Start, End)
  std::string_view Key;
  size_t Value;  // offset of the value
  uint16_t ValueLength;
  size_t Children;  // first child; children end at End
};

std::optional<TNode> ReadNode(const uint8_t* Block, size_t Start, size_t Limit) {
  if (Start > Limit || Limit - Start < 4) return std::nullopt;
  const uint16_t length = Get16(Block + Start);
  const uint16_t valueLength = Get16(Block + Start + 2);
  if (length < 4 || length > Limit - Start) return std::nullopt;
  const size_t end = Start + length;
  const auto* keyStart = reinterpret_cast<const char*>(Block + Start + 4);
  const auto* zero = static_cast<const char*>(std::memchr(keyStart, 0, end - (Start + 4)));
  if (!zero) return std::nullopt;
  const size_t value = Align4(size_t(reinterpret_cast<const uint8_t*>(zero) - Block) + 1);
  if (value > end || valueLength > end - value) {
    // A node that ends right after its key has no value and no children.
    if (valueLength != 0) return std::nullopt;
    return TNode{Start, end, std::string_view(keyStart, size_t(zero - keyStart)), end, 0, end};
  }
  const size_t children = std::min(end, Align4(value + valueLength));
  return TNode{Start, end,         std::string_view(keyStart, size_t(zero - keyStart)),
               value, valueLength, children};
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

uint32_t GetModuleFileNameA(void* /*Module*/, char* Buffer, uint32_t Size) {
  std::string name;
  {
    std::lock_guard lock(ModuleNameLock);
    name = ModuleNameOverride;
  }
  if (name.empty()) name = RealModuleFileName();
  if (Size == 0 || !Buffer) return 0;
  const size_t n = std::min<size_t>(name.size(), Size - 1);
  std::memcpy(Buffer, name.data(), n);
  Buffer[n] = '\0';
  return uint32_t(n);
}

void OverrideModuleFileName(const std::string& FileName) {
  std::lock_guard lock(ModuleNameLock);
  ModuleNameOverride = FileName;
}

uint32_t GetFileVersionInfoSizeA(const char* FileName, uint32_t* Handle) {
  if (Handle) *Handle = 0;
  if (!FileName) return 0;
  TFileReader file(FileName);
  auto section = FindVersionSection(file);
  return section ? uint32_t(section->Size) : 0;
}

bool GetFileVersionInfoA(const char* FileName, uint32_t /*Handle*/, uint32_t Len, void* Data) {
  if (!FileName || !Data || Len < 4) return false;
  TFileReader file(FileName);
  auto section = FindVersionSection(file);
  if (!section) return false;
  const size_t n = size_t(std::min<uint64_t>(Len, section->Size));
  if (n < 4) return false;  // not even a node header
  std::vector<uint8_t> block(n);
  if (!file.Read(section->Offset, block.data(), n)) return false;
  // VerQueryValueA knows the block only by its root's length, so that length
  // must not claim more than the caller's buffer got: a short buffer or a
  // hostile file would otherwise send the queries past its end.
  const uint16_t rootLength = Get16(block.data());
  if (rootLength > n) {
    block[0] = uint8_t(n);
    block[1] = uint8_t(n >> 8);
  }
  std::memcpy(Data, block.data(), n);
  return true;
}

bool VerQueryValueA(const void* Block, const char* SubBlock, void** Buffer, uint32_t* Len) {
  if (!Block || !SubBlock || !Buffer || !Len) return false;
  const auto* block = static_cast<const uint8_t*>(Block);
  auto node = ReadNode(block, 0, Get16(block));
  if (!node) return false;

  std::string_view path(SubBlock);
  while (!path.empty()) {
    const size_t first = path.find_first_not_of('\\');
    if (first == std::string_view::npos) break;
    path.remove_prefix(first);
    const std::string_view key = path.substr(0, path.find('\\'));
    path.remove_prefix(key.size());

    std::optional<TNode> found;
    for (size_t at = node->Children; at < node->End;) {
      auto child = ReadNode(block, at, node->End);
      if (!child) break;
      if (SameText(child->Key, key)) {
        found = child;
        break;
      }
      at = Align4(child->End);
    }
    if (!found) return false;
    node = found;
  }
  *Buffer = const_cast<uint8_t*>(block + node->Value);
  *Len = node->ValueLength;
  return true;
}
