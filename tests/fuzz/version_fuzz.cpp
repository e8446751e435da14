// Program files and the version blocks inside them: finding the block's
// section in an ELF file, copying the block out, and walking it with
// queries.
//
// Input: the first byte chooses the form. Even: the rest is a version block,
// which is put into a well-formed ELF file (64-bit, or 32-bit when bit 1 is
// set) as its version section, so that the block reader is reached on every
// input. Odd: the rest is the whole program file as it stands.
//
// Sizes must stay within the file and the 16-bit node length, a successful
// query must point inside the block its caller was given (buffers here have
// exactly the size asked for, so the address sanitizer sees any read past
// them), and the version reader must answer without failing.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/os/VersionApi.h"
#include "platform/os/VersionBlockWriter.h"
#include "version/VerInfo.h"

namespace {

void Put(std::string& Out, size_t At, uint64_t Value, int Bytes) {
  if (Out.size() < At + size_t(Bytes)) Out.resize(At + size_t(Bytes), '\0');
  for (int i = 0; i < Bytes; ++i) Out[At + size_t(i)] = char(uint8_t(Value >> (8 * i)));
}

// A little-endian ELF file with three sections: the null one, the version
// section holding Block, and the section-name table.
std::string ElfWith(std::string_view Block, bool Is64) {
  const size_t headerSize = Is64 ? 64 : 52, entrySize = Is64 ? 64 : 40;
  std::string names = std::string(1, '\0') + std::string(VersionSectionName) + '\0' + ".shstrtab";
  names += '\0';
  const size_t blockAt = headerSize;
  const size_t namesAt = blockAt + Block.size();
  const size_t tableAt = (namesAt + names.size() + 7) & ~size_t(7);

  std::string f(headerSize, '\0');
  std::memcpy(f.data(),
              "\x7F"
              "ELF",
              4);
  f[4] = Is64 ? 2 : 1;  // class
  f[5] = 1;             // little-endian
  f[6] = 1;             // version
  Put(f, 16, 2, 2);     // executable
  Put(f, Is64 ? 0x28 : 0x20, tableAt, Is64 ? 8 : 4);
  Put(f, Is64 ? 0x34 : 0x28, headerSize, 2);
  Put(f, Is64 ? 0x3A : 0x2E, entrySize, 2);
  Put(f, Is64 ? 0x3C : 0x30, 3, 2);
  Put(f, Is64 ? 0x3E : 0x32, 2, 2);
  f.append(Block);
  f.append(names);
  f.resize(tableAt + 3 * entrySize, '\0');

  auto entry = [&](size_t Index, uint32_t Name, uint32_t Type, size_t Offset, size_t Size) {
    const size_t e = tableAt + Index * entrySize;
    Put(f, e, Name, 4);
    Put(f, e + 4, Type, 4);
    Put(f, e + (Is64 ? 0x18 : 0x10), Offset, Is64 ? 8 : 4);
    Put(f, e + (Is64 ? 0x20 : 0x14), Size, Is64 ? 8 : 4);
  };
  entry(1, 1, 1 /* PROGBITS */, blockAt, Block.size());
  entry(2, uint32_t(VersionSectionName.size() + 2), 3 /* STRTAB */, namesAt, names.size());
  return f;
}

uint16_t RootLength(const uint8_t* Block) {
  return uint16_t(Block[0] | Block[1] << 8);
}

// Paths to try: the ones the program asks, and paths made of the block's own
// zero-terminated strings, so that nested nodes are reached once a mutation
// has kept their keys.
std::vector<std::string> QueryPaths(const uint8_t* Block, size_t Size) {
  std::vector<std::string> paths = {"\\",
                                    "",
                                    "\\\\",
                                    "\\VarFileInfo\\Translation",
                                    "\\StringFileInfo",
                                    "\\StringFileInfo\\040904E4\\FileVersion",
                                    "\\stringfileinfo\\040904e4\\fileversion\\",
                                    "\\VarFileInfo\\Translation\\x"};
  std::vector<std::string> keys;
  size_t at = 4;
  while (at < Size && keys.size() < 8) {
    const auto* start = reinterpret_cast<const char*>(Block + at);
    const size_t n = strnlen(start, Size - at);
    if (n > 0 && n < 64) keys.emplace_back(start, n);
    at += n + 1;
  }
  std::string path;
  for (size_t k = 1; k < keys.size(); ++k) {
    path += "\\" + keys[k];
    paths.push_back(path);
  }
  return paths;
}

// Queries a block held in a buffer of exactly Size bytes whose root length
// does not claim more (what GetFileVersionInfoA promises).
void CheckQueries(const uint8_t* Block, size_t Size) {
  const size_t root = RootLength(Block);
  FUZZ_CHECK(root <= Size);
  for (const std::string& path : QueryPaths(Block, Size)) {
    void* value = nullptr;
    uint32_t len = 0;
    if (!VerQueryValueA(Block, path.c_str(), &value, &len)) continue;
    const auto* v = static_cast<const uint8_t*>(value);
    FUZZ_CHECK(v >= Block && v <= Block + root);
    FUZZ_CHECK(len <= size_t(Block + root - v));
    // The caller reads the value: every byte of it must be there.
    uint32_t sum = 0;
    for (uint32_t i = 0; i < len; ++i) sum += v[i];
    (void)sum;
  }
  void* value = nullptr;
  uint32_t len = 0;
  FUZZ_CHECK(!VerQueryValueA(nullptr, "\\", &value, &len));
  FUZZ_CHECK(!VerQueryValueA(Block, nullptr, &value, &len));
}

// A block handed over in memory, its root length cut to the buffer as the
// copy from a file would cut it.
void CheckBlockInMemory(std::string_view Bytes) {
  if (Bytes.size() < 4) return;
  std::unique_ptr<uint8_t[]> block(new uint8_t[Bytes.size()]);
  std::memcpy(block.get(), Bytes.data(), Bytes.size());
  if (RootLength(block.get()) > Bytes.size()) {
    block[0] = uint8_t(Bytes.size());
    block[1] = uint8_t(Bytes.size() >> 8);
    if (RootLength(block.get()) != Bytes.size()) return;  // too large for a node
  }
  CheckQueries(block.get(), Bytes.size());
}

void CheckFile(const std::string& Path, size_t FileSize, std::string_view Expected,
               uint32_t Short) {
  uint32_t handle = 7;
  const uint32_t size = GetFileVersionInfoSizeA(Path.c_str(), &handle);
  FUZZ_CHECK(size <= 0xFFFF && size <= FileSize);
  if (!Expected.empty()) FUZZ_CHECK(size == Expected.size());
  FUZZ_CHECK(GetFileVersionInfoSizeA(nullptr, &handle) == 0);

  if (size > 0) {
    // The whole block, and a buffer shorter than the block.
    for (uint32_t len : {size, Short % size}) {
      std::unique_ptr<uint8_t[]> block(new uint8_t[len + (len == 0)]);
      const bool ok = GetFileVersionInfoA(Path.c_str(), handle, len, block.get());
      FUZZ_CHECK(ok == (len >= 4));
      if (!ok) continue;
      if (!Expected.empty()) {
        FUZZ_CHECK(std::memcmp(block.get() + 2, Expected.data() + 2, len - 2) == 0);
        const uint16_t stored = RootLength(reinterpret_cast<const uint8_t*>(Expected.data()));
        FUZZ_CHECK(RootLength(block.get()) == std::min<uint32_t>(stored, len));
      }
      CheckQueries(block.get(), len);
    }
  }

  TVersionInfo info(Path);
  const std::string key = info.GetTranslationKey();
  FUZZ_CHECK(key.empty() || key.size() == 8);
  for (char c : key) FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
  const std::string version = info.GetFileVersion();
  if (key.empty()) FUZZ_CHECK(version.empty());
  FUZZ_CHECK(version.size() <= size);
  // A name that makes the query path too long for its buffer reads empty.
  FUZZ_CHECK(info.GetValue(std::string(300, 'F')).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const uint8_t mode = Data[0];
  const std::string_view rest(reinterpret_cast<const char*>(Data + 1), Size - 1);
  const std::string path = FuzzScratch().File("program");

  CheckBlockInMemory(rest);
  if (mode % 2 == 0) {
    const std::string file = ElfWith(rest, mode & 2);
    WriteFuzzFile(path, file);
    // A section too large for a node is not a version block.
    const bool usable = !rest.empty() && rest.size() <= 0xFFFF;
    CheckFile(path, file.size(), usable ? rest : std::string_view(), uint32_t(Size * 2654435761u));
  } else {
    WriteFuzzFile(path, rest);
    CheckFile(path, rest.size(), {}, uint32_t(Size * 2654435761u));
  }
  return 0;
}
