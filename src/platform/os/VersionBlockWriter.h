#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Writes a version block in the 8-bit version-resource layout that
// VerQueryValueA reads. Every node is
//
//   uint16 wLength       bytes of the node itself, its value and its children
//                        (the padding after the last child is not counted)
//   uint16 wValueLength  bytes of the value (a string counts its zero)
//   char   szKey[]       zero-terminated key, then zeros up to a 4-byte boundary
//   value                then zeros up to a 4-byte boundary
//   children             each starting on a 4-byte boundary
//
// All numbers are little-endian and every boundary is counted from the start
// of the block. The writer is constexpr so that the program's own block is a
// constant built at compile time; with no output it only measures, which
// gives the size of the array to build into.

// The ELF section of the program file that holds the block.
inline constexpr std::string_view VersionSectionName = ".pelvance_version";

// VS_FIXEDFILEINFO: thirteen 32-bit fields, the first one this signature.
inline constexpr uint32_t VS_FFI_SIGNATURE = 0xFEEF04BD;
inline constexpr uint32_t VS_FFI_STRUCVERSION = 0x00010000;
inline constexpr uint32_t VS_FFI_FILEFLAGSMASK = 0x0000003F;
inline constexpr uint32_t VOS__WINDOWS32 = 0x00000004;
inline constexpr uint32_t VFT_APP = 0x00000001;

class TVersionBlockWriter {
 public:
  // Out must hold Size() bytes of a measuring run; nullptr only measures.
  constexpr explicit TVersionBlockWriter(uint8_t* Out = nullptr) : FOut(Out) {}

  constexpr size_t Size() const { return FPos; }

  // Each Begin returns the node's offset, which its EndNode takes back once
  // the children are written.
  constexpr size_t BeginNode(std::string_view Key) { return Begin(Key, 0); }
  constexpr size_t BeginNode(std::string_view Key, std::string_view Text) {
    size_t start = Begin(Key, Text.size() + 1);
    for (char c : Text) Byte(uint8_t(c));
    Byte(0);
    return start;
  }
  constexpr size_t BeginNode(std::string_view Key, std::span<const uint32_t> Values) {
    size_t start = Begin(Key, Values.size() * 4);
    for (uint32_t v : Values) Word32(v);
    return start;
  }
  constexpr size_t BeginNode(std::string_view Key, std::span<const uint16_t> Values) {
    size_t start = Begin(Key, Values.size() * 2);
    for (uint16_t v : Values) Word16(v);
    return start;
  }
  constexpr void EndNode(size_t Start) {
    // A node longer than 16 bits cannot be described; the writer's users
    // build small blocks, so this only guards against a silent wrap.
    if (FPos - Start > 0xFFFF) throw "version block node too long";
    Patch16(Start, uint16_t(FPos - Start));
  }

  // A leaf node: a key with a string value and no children.
  constexpr void String(std::string_view Key, std::string_view Text) {
    EndNode(BeginNode(Key, Text));
  }

 private:
  constexpr size_t Begin(std::string_view Key, size_t ValueLength) {
    Align();
    size_t start = FPos;
    Word16(0);  // wLength, patched by EndNode
    Word16(uint16_t(ValueLength));
    for (char c : Key) Byte(uint8_t(c));
    Byte(0);
    Align();
    return start;
  }
  constexpr void Byte(uint8_t b) {
    if (FOut) FOut[FPos] = b;
    ++FPos;
  }
  constexpr void Word16(uint16_t v) {
    Byte(uint8_t(v));
    Byte(uint8_t(v >> 8));
  }
  constexpr void Word32(uint32_t v) {
    Word16(uint16_t(v));
    Word16(uint16_t(v >> 16));
  }
  constexpr void Align() {
    while (FPos % 4 != 0) Byte(0);
  }
  constexpr void Patch16(size_t At, uint16_t v) {
    if (!FOut) return;
    FOut[At] = uint8_t(v);
    FOut[At + 1] = uint8_t(v >> 8);
  }

  uint8_t* FOut;
  size_t FPos = 0;
};

// What a program file says about itself.
struct TVersionData {
  std::array<uint16_t, 4> FileVersion;  // major, minor, release, build
  std::array<uint16_t, 4> ProductVersion;
  uint16_t Language;  // 0x0409: US English
  uint16_t CodePage;  // 0x04E4: 1252
  std::string_view FileVersionText;
  std::string_view ProductVersionText;
  std::string_view ProductName;
  std::string_view FileDescription;
};

// The table key of a language and code page: eight upper-case hex digits.
constexpr std::array<char, 8> TranslationKey(uint16_t Language, uint16_t CodePage) {
  constexpr char digits[] = "0123456789ABCDEF";
  uint32_t v = uint32_t(Language) << 16 | CodePage;
  std::array<char, 8> key{};
  for (int i = 7; i >= 0; --i, v >>= 4) key[size_t(i)] = digits[v & 15];
  return key;
}

// The whole block: "VS_VERSION_INFO" with the fixed part, one string table
// under "StringFileInfo" and "VarFileInfo\Translation".
constexpr void WriteVersionBlock(TVersionBlockWriter& W, const TVersionData& D) {
  auto hi = [](const std::array<uint16_t, 4>& v) { return uint32_t(v[0]) << 16 | v[1]; };
  auto lo = [](const std::array<uint16_t, 4>& v) { return uint32_t(v[2]) << 16 | v[3]; };
  const uint32_t fixed[13] = {VS_FFI_SIGNATURE,
                              VS_FFI_STRUCVERSION,
                              hi(D.FileVersion),
                              lo(D.FileVersion),
                              hi(D.ProductVersion),
                              lo(D.ProductVersion),
                              VS_FFI_FILEFLAGSMASK,
                              0,
                              VOS__WINDOWS32,
                              VFT_APP,
                              0,
                              0,
                              0};
  size_t root = W.BeginNode("VS_VERSION_INFO", std::span<const uint32_t>(fixed));
  {
    size_t strings = W.BeginNode("StringFileInfo");
    const auto key = TranslationKey(D.Language, D.CodePage);
    size_t table = W.BeginNode(std::string_view(key.data(), key.size()));
    W.String("FileDescription", D.FileDescription);
    W.String("FileVersion", D.FileVersionText);
    W.String("ProductName", D.ProductName);
    W.String("ProductVersion", D.ProductVersionText);
    W.EndNode(table);
    W.EndNode(strings);
  }
  {
    size_t vars = W.BeginNode("VarFileInfo");
    const uint16_t translation[2] = {D.Language, D.CodePage};
    W.EndNode(W.BeginNode("Translation", std::span<const uint16_t>(translation)));
    W.EndNode(vars);
  }
  W.EndNode(root);
}

constexpr size_t VersionBlockSize(const TVersionData& D) {
  TVersionBlockWriter w;
  WriteVersionBlock(w, D);
  return w.Size();
}
