#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/VersionApi.h"
#include "platform/os/VersionBlockWriter.h"
#include "support/Paths.h"

namespace {

using TBytes = std::vector<uint8_t>;

constexpr TVersionData Sample{
    {1, 1, 5, 1}, {1, 1, 5, 1}, 0x0409, 0x04E4, "1.1.5.1", "1.1.5.1", "Pelvance", "Reader",
};

TBytes MakeBlock(const TVersionData& D = Sample) {
  TBytes block(VersionBlockSize(D));
  TVersionBlockWriter w(block.data());
  WriteVersionBlock(w, D);
  return block;
}

void Put(TBytes& b, size_t At, uint64_t v, int Bytes) {
  for (int i = 0; i < Bytes; ++i) b[At + size_t(i)] = uint8_t(v >> (8 * i));
}

struct TSectionItem {
  std::string Name;
  TBytes Data;
  uint32_t Type = 1;  // SHT_PROGBITS
};

// A minimal little-endian ELF file: header, the sections' data, the name
// table, then the section headers (the null one, the given ones, the name
// table's). Offsets of the interesting fields are kept for the tests that
// break them.
struct TElf {
  bool Is64;
  TBytes File;
  size_t SectionHeaders;  // offset of the section header table
  size_t EntrySize;

  size_t Entry(size_t Index) const { return SectionHeaders + Index * EntrySize; }
  size_t OffsetField(size_t Index) const { return Entry(Index) + (Is64 ? 0x18 : 0x10); }
  size_t SizeField(size_t Index) const { return Entry(Index) + (Is64 ? 0x20 : 0x14); }
  int Word() const { return Is64 ? 8 : 4; }
};

TElf BuildElf(bool Is64, const std::vector<TSectionItem>& Sections, bool TableFirst = false) {
  TElf elf{Is64, TBytes(Is64 ? 64 : 52), 0, Is64 ? 64u : 40u};
  TBytes& f = elf.File;
  std::memcpy(f.data(),
              "\x7F"
              "ELF",
              4);
  f[4] = Is64 ? 2 : 1;
  f[5] = 1;  // little-endian
  f[6] = 1;
  Put(f, 0x10, 2, 2);              // executable
  Put(f, 0x12, Is64 ? 62 : 3, 2);  // x86-64 / i386
  Put(f, 0x14, 1, 4);
  Put(f, Is64 ? 0x34 : 0x28, f.size(), 2);  // header size

  std::string names(1, '\0');
  std::vector<size_t> nameAt;
  for (const auto& s : Sections) {
    nameAt.push_back(names.size());
    names += s.Name + '\0';
  }
  const size_t namesName = names.size();
  names += std::string(".shstrtab") + '\0';

  // Either the usual order (data, names, table) or the table and the names
  // first, so that a cut file loses its sections' data before its table.
  const size_t count = Sections.size() + 2;
  size_t namesAt = 0;
  auto putTable = [&] {
    while (f.size() % 8) f.push_back(0);
    elf.SectionHeaders = f.size();
    f.resize(f.size() + count * elf.EntrySize);
  };
  auto putNames = [&] {
    namesAt = f.size();
    f.insert(f.end(), names.begin(), names.end());
  };
  if (TableFirst) {
    putTable();
    putNames();
  }
  std::vector<size_t> offsets;
  for (const auto& s : Sections) {
    while (f.size() % 4) f.push_back(0);
    offsets.push_back(f.size());
    f.insert(f.end(), s.Data.begin(), s.Data.end());
  }
  if (!TableFirst) {
    putNames();
    putTable();
  }
  auto header = [&](size_t Index, size_t Name, uint32_t Type, size_t Offset, size_t Size) {
    Put(f, elf.Entry(Index), Name, 4);
    Put(f, elf.Entry(Index) + 4, Type, 4);
    Put(f, elf.OffsetField(Index), Offset, elf.Word());
    Put(f, elf.SizeField(Index), Size, elf.Word());
  };
  for (size_t i = 0; i < Sections.size(); ++i)
    header(i + 1, nameAt[i], Sections[i].Type, offsets[i], Sections[i].Data.size());
  header(count - 1, namesName, 3 /*SHT_STRTAB*/, namesAt, names.size());

  Put(f, Is64 ? 0x28 : 0x20, elf.SectionHeaders, elf.Word());
  Put(f, Is64 ? 0x3A : 0x2E, elf.EntrySize, 2);
  Put(f, Is64 ? 0x3C : 0x30, count, 2);
  Put(f, Is64 ? 0x3E : 0x32, count - 1, 2);
  return elf;
}

std::string WriteTemp(const TBytes& Bytes, const std::string& Name = "file") {
  static const std::string dir = TestPaths::MakeTempDir();
  const std::string path = dir + "/" + Name;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
  return path;
}

// One in-memory file, rewritten for each of the many damaged variants the
// tests try: much faster than a file on disk, and read through a path like
// any other file.
std::string InMemory(const TBytes& Bytes) {
  struct TMemFile {
    int Fd = memfd_create("pelvance-elf", MFD_CLOEXEC);
    ~TMemFile() { close(Fd); }
  };
  static TMemFile file;
  EXPECT_EQ(ftruncate(file.Fd, 0), 0);
  EXPECT_EQ(pwrite(file.Fd, Bytes.data(), Bytes.size(), 0), ssize_t(Bytes.size()));
  return "/proc/self/fd/" + std::to_string(file.Fd);
}

TElf VersionedElf(bool Is64, bool TableFirst = false) {
  return BuildElf(Is64,
                  {{".text", TBytes(40, 0x90)},
                   {".pelvance_version", MakeBlock()},
                   {".data", TBytes(12, 0x11)}},
                  TableFirst);
}

// Reads a file's block the way the version reader does: size, then copy.
TBytes ReadBlock(const std::string& Path) {
  uint32_t handle = 7;
  const uint32_t size = GetFileVersionInfoSizeA(Path.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  if (size == 0) return {};
  TBytes block(size);
  EXPECT_TRUE(GetFileVersionInfoA(Path.c_str(), handle, size, block.data()));
  return block;
}

std::string QueryString(const void* Block, const std::string& Path) {
  void* value = nullptr;
  uint32_t len = 0;
  if (!VerQueryValueA(Block, Path.c_str(), &value, &len)) return "<none>";
  return std::string(static_cast<const char*>(value), strnlen(static_cast<char*>(value), len));
}

TEST(VersionApi, FindsTheBlockInBothElfClasses) {
  for (bool is64 : {true, false}) {
    SCOPED_TRACE(is64 ? "ELF64" : "ELF32");
    const TBytes block = ReadBlock(WriteTemp(VersionedElf(is64).File));
    EXPECT_EQ(block, MakeBlock());
  }
}

TEST(VersionApi, QueriesTheParts) {
  const TBytes block = MakeBlock();

  void* value = nullptr;
  uint32_t len = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &len));
  ASSERT_EQ(len, 52u);
  uint32_t fixed[13];
  std::memcpy(fixed, value, sizeof fixed);
  EXPECT_EQ(fixed[0], 0xFEEF04BDu);
  EXPECT_EQ(fixed[2], 0x00010001u);  // 1.1
  EXPECT_EQ(fixed[3], 0x00050001u);  // .5.1
  EXPECT_EQ(fixed[4], 0x00010001u);
  EXPECT_EQ(fixed[5], 0x00050001u);

  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &len));
  ASSERT_EQ(len, 4u);
  EXPECT_EQ(TBytes(static_cast<uint8_t*>(value), static_cast<uint8_t*>(value) + 4),
            (TBytes{0x09, 0x04, 0xE4, 0x04}));

  struct {
    const char* Path;
    const char* Expected;
  } const cases[] = {
      {"\\StringFileInfo\\040904E4\\FileVersion", "1.1.5.1"},
      {"\\stringfileinfo\\040904e4\\FILEVERSION", "1.1.5.1"},  // keys ignore case
      {"\\StringFileInfo\\040904E4\\ProductName", "Pelvance"},
      {"\\StringFileInfo\\040904E4\\ProductVersion", "1.1.5.1"},
      {"\\StringFileInfo\\040904E4\\Missing", "<none>"},
      {"\\StringFileInfo\\040704E4\\FileVersion", "<none>"},
      {"\\StringFileInfo\\040904E4\\FileVersion\\Deeper", "<none>"},
      {"\\StringFileInfo\\040904E", "<none>"},  // no prefix matches
      {"\\Nothing", "<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(QueryString(block.data(), c.Path), c.Expected) << c.Path;

  ASSERT_TRUE(
      VerQueryValueA(block.data(), "\\StringFileInfo\\040904E4\\FileVersion", &value, &len));
  EXPECT_EQ(len, 8u);  // the terminating zero counts
}

TEST(VersionApi, FilesWithoutABlockReportNone) {
  const std::string dir = TestPaths::MakeTempDir();
  TBytes cut = VersionedElf(true).File;
  cut[0] = 'X';
  const std::vector<std::pair<std::string, std::string>> files = {
      {"missing", dir + "/does-not-exist"},
      {"folder", dir},
      {"empty", WriteTemp({}, "empty")},
      {"text", WriteTemp(TBytes{'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'}, "text")},
      {"not ELF", WriteTemp(cut, "notelf")},
      {"ELF without the section",
       WriteTemp(BuildElf(true, {{".text", TBytes(8, 0x90)}}).File, "plain")},
      {"this test program", std::filesystem::read_symlink("/proc/self/exe").string()},
  };
  for (const auto& [what, path] : files) {
    uint32_t handle = 0;
    EXPECT_EQ(GetFileVersionInfoSizeA(path.c_str(), &handle), 0u) << what;
    uint8_t buffer[64];
    EXPECT_FALSE(GetFileVersionInfoA(path.c_str(), 0, sizeof buffer, buffer)) << what;
  }
}

// Every field a hostile or damaged file could set to send the reader past
// the end of the file. Each must give "no block", never a crash (the
// sanitizer build turns an out-of-bounds read into a failure).
TEST(VersionApi, DamagedFilesNeverReadOutOfBounds) {
  for (bool is64 : {true, false}) {
    SCOPED_TRACE(is64 ? "ELF64" : "ELF32");
    const TElf good = VersionedElf(is64);
    const size_t version = 2, names = 4;  // section indexes
    const size_t shoff = is64 ? 0x28 : 0x20, shentsize = is64 ? 0x3A : 0x2E,
                 shnum = is64 ? 0x3C : 0x30, shstrndx = is64 ? 0x3E : 0x32;
    const uint64_t huge = is64 ? ~uint64_t(0) - 7 : 0xFFFFFFF8u;
    struct {
      const char* What;
      size_t At;
      uint64_t Value;
      int Bytes;
      bool Found = false;
    } const damage[] = {
        {"big-endian", 5, 2, 1},
        {"unknown class", 4, 3, 1},
        {"table beyond the end", shoff, good.File.size(), good.Word()},
        {"table offset wraps", shoff, huge, good.Word()},
        {"entries too small", shentsize, 16, 2},
        {"entries too large for the file", shentsize, 0x4000, 2},
        // The table is read only as far as the version section, never past
        // the file's end.
        {"more entries than the file holds", shnum, 0xFFFE, 2, true},
        {"name table index out of range", shstrndx, 0x1234, 2},
        {"count in entry 0, which is empty", shnum, 0, 2},
        {"name table index in entry 0, which is empty", shstrndx, 0xFFFF, 2},
        {"name table beyond the end", good.OffsetField(names), good.File.size() + 1, good.Word()},
        {"name table size wraps", good.SizeField(names), huge, good.Word()},
        {"name offset beyond the name table", good.Entry(version), 0x7FFFFFFF, 4},
        {"section beyond the end", good.OffsetField(version), good.File.size() - 4, good.Word()},
        {"section size wraps", good.SizeField(version), huge, good.Word()},
        {"section too large to be a block", good.SizeField(version), 0x10000, good.Word()},
        {"section without contents", good.Entry(version) + 4, 8 /*SHT_NOBITS*/, 4},
    };
    for (const auto& d : damage) {
      TBytes f = good.File;
      Put(f, d.At, d.Value, d.Bytes);
      const std::string path = InMemory(f);
      uint32_t handle = 0;
      EXPECT_EQ(GetFileVersionInfoSizeA(path.c_str(), &handle),
                d.Found ? uint32_t(MakeBlock().size()) : 0u)
          << d.What;
    }

    // Every prefix of the file, with the section table ahead of the data so
    // that the cuts go through the sections: found whole or not at all.
    const TBytes first = VersionedElf(is64, true).File;
    size_t found = 0;
    for (size_t n = 0; n <= first.size(); ++n) {
      const TBytes block =
          ReadBlock(InMemory(TBytes(first.begin(), first.begin() + std::ptrdiff_t(n))));
      EXPECT_TRUE(block.empty() || block == MakeBlock()) << "cut at " << n;
      found += !block.empty();
    }
    EXPECT_GT(found, 0u);  // the cuts after the block keep it
  }
}

TEST(VersionApi, EntryZeroHoldsLargeCounts) {
  // Files with very many sections keep the count and the name table's index
  // in the first, otherwise empty, section header.
  TElf elf = VersionedElf(true);
  Put(elf.File, elf.SizeField(0), 5, 8);     // section count
  Put(elf.File, elf.Entry(0) + 0x28, 4, 4);  // sh_link: name table index
  Put(elf.File, 0x3C, 0, 2);
  Put(elf.File, 0x3E, 0xFFFF, 2);
  EXPECT_EQ(ReadBlock(InMemory(elf.File)), MakeBlock());
}

// A damaged block must not send a query outside it: every byte is set to a
// few telling values in turn, and every query's answer must lie inside the
// block (a block in an exact-size heap allocation lets the sanitizer build
// catch any read beyond it).
TEST(VersionApi, DamagedBlocksKeepQueriesInside) {
  const TBytes good = MakeBlock();
  const char* paths[] = {"\\", "\\VarFileInfo\\Translation",
                         "\\StringFileInfo\\040904E4\\FileVersion",
                         "\\StringFileInfo\\040904E4\\ProductVersion", "\\StringFileInfo\\x\\y"};
  for (size_t at = 0; at < good.size(); ++at) {
    for (uint8_t v : {0x00, 0x01, 0x05, 0x7F, 0xFF}) {
      // Through a file, as the program gets its block: the reader limits the
      // root to what it copied.
      TBytes f = good;
      f[at] = v;
      TElf elf = BuildElf(true, {{".pelvance_version", f}});
      const TBytes read = ReadBlock(InMemory(elf.File));
      ASSERT_EQ(read.size(), good.size());
      auto block = std::make_unique<uint8_t[]>(read.size());
      std::memcpy(block.get(), read.data(), read.size());
      for (const char* p : paths) {
        void* value = nullptr;
        uint32_t len = 0;
        if (!VerQueryValueA(block.get(), p, &value, &len)) continue;
        const auto* begin = static_cast<const uint8_t*>(value);
        EXPECT_GE(begin, block.get());
        EXPECT_LE(begin + len, block.get() + read.size()) << "byte " << at << " = " << int(v);
      }
    }
  }
}

TEST(VersionApi, ShortCopyLimitsTheQueries) {
  const std::string path = WriteTemp(VersionedElf(true).File);
  const TBytes whole = MakeBlock();
  for (uint32_t len : {0u, 3u, 4u, 40u, 100u, uint32_t(whole.size()) - 1}) {
    auto block = std::make_unique<uint8_t[]>(std::max<uint32_t>(len, 1));
    const bool ok = GetFileVersionInfoA(path.c_str(), 0, len, block.get());
    EXPECT_EQ(ok, len >= 4) << len;
    if (!ok) continue;
    // The translation lies at the very end: a short copy cannot reach it.
    EXPECT_EQ(QueryString(block.get(), "\\VarFileInfo\\Translation"), "<none>");
  }
}

TEST(VersionApi, ModuleFileName) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  char buffer[4096];
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), self.size());
  EXPECT_EQ(std::string(buffer), self);

  // Truncated to Size - 1 characters and always terminated.
  char small[5];
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 4u);
  EXPECT_EQ(std::string(small), self.substr(0, 4));
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, 0), 0u);

  OverrideModuleFileName("/opt/books/pelvance");
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), 19u);
  EXPECT_EQ(std::string(buffer), "/opt/books/pelvance");
  OverrideModuleFileName("");
  GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), self);
}

}  // namespace
