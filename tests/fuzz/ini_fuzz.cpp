// The settings file as a user or another program may have left it, and the
// integer reader behind ReadInteger.
//
// Input: the file's bytes, then (after a "~~~~" line) probes, one a line:
// "section|key|value". Without probes a few that the program itself uses
// are taken. An empty file part means no file at all.
//
// The contents are parsed in memory, once for all calls. Every probe is
// read (a read never throws); then each probe's value is written and must
// read back (from the written contents and from their bytes parsed again),
// the bytes must be those a write on freshly parsed contents gives and
// change only in that entry's line, and every other entry must read as
// before. On one input in eight, one read and one write go through a real
// file and must give what the same operations give in memory (ReadInteger
// and ReadBool agreeing with StrToIntDef on the string read).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/os/Exceptions.h"
#include "platform/settings/IniFile.h"

namespace {

struct TProbe {
  std::string Section, Key, Value;
};

const TProbe DefaultProbes[] = {
    {"MAIN", "Speed", "300"},
    {"MAIN", "FontName", "Times New Roman"},
    {"MAIN", "FontStyle", "Bold Italic"},
    {"MAIN", "LastText", "/home/reader/books/war and peace.txt"},
    {"Positions", "/home/reader/books/a=b.txt", "1234"},
    {"main", "hyphenfile", "hyphenation/en_US.tex"},
};

bool IsIniSpace(char c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x1A;
}

std::string TrimSpaces(std::string s) {
  size_t b = 0, e = s.size();
  while (b < e && IsIniSpace(s[b])) ++b;
  while (e > b && IsIniSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string WithoutLineBytes(std::string s) {
  std::string out;
  for (char c : s)
    if (c != '\0' && c != '\r' && c != '\n') out += c;
  return out;
}

// A name or value changed just enough that the file format can hold it and
// give it back: no NUL or line break, no surrounding blanks, a key that does
// not read as a section header, a value that does not lose quotes.
TProbe Storable(const TProbe& P) {
  TProbe s{TrimSpaces(WithoutLineBytes(P.Section)), TrimSpaces(WithoutLineBytes(P.Key)),
           TrimSpaces(WithoutLineBytes(P.Value))};
  while (!s.Key.empty() && s.Key[0] == '[') s.Key = TrimSpaces(s.Key.substr(1));
  if (s.Key.empty()) s.Key = "k";
  if (s.Value.size() > 2047) s.Value = TrimSpaces(s.Value.substr(0, 2047));
  const bool quoted = s.Value.size() >= 2 && (s.Value[0] == '"' || s.Value[0] == '\'') &&
                      s.Value.back() == s.Value[0];
  if (quoted) s.Value += 'x';
  return s;
}

std::vector<TProbe> ParseProbes(const std::string& Text) {
  std::vector<TProbe> probes;
  size_t at = 0;
  while (at <= Text.size() && probes.size() < 8) {
    size_t end = Text.find('\n', at);
    if (end == std::string::npos) end = Text.size();
    const std::string line = Text.substr(at, end - at);
    at = end + 1;
    TProbe p;
    const size_t a = line.find('|');
    const size_t b = a == std::string::npos ? a : line.find('|', a + 1);
    p.Section = line.substr(0, a);
    if (a != std::string::npos) p.Key = line.substr(a + 1, b == std::string::npos ? b : b - a - 1);
    if (b != std::string::npos) p.Value = line.substr(b + 1);
    probes.push_back(p);
  }
  return probes;
}

// Names whose lookups cannot disturb each other: plain ASCII words that
// differ in more than letter case, so neither a "=" in a name nor the
// locale's comparison can join them.
bool PlainWord(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}
bool SameAsciiWord(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

struct TLineOfFile {
  std::string_view Text, End;
};

// Splits Data into Lines (reused from call to call, so that no input pays
// for growing them).
void LinesOf(std::string_view Data, std::vector<TLineOfFile>& Lines) {
  Lines.clear();
  size_t pos = 0;
  size_t nextCr = Data.find('\r'), nextLf = Data.find('\n');
  while (pos < Data.size()) {
    if (nextCr < pos) nextCr = Data.find('\r', pos);
    if (nextLf < pos) nextLf = Data.find('\n', pos);
    const size_t end = std::min(nextCr, nextLf);
    if (end == std::string_view::npos) {
      Lines.push_back({Data.substr(pos), ""});
      break;
    }
    size_t next = end + 1;
    if (Data[end] == '\r' && next < Data.size() && Data[next] == '\n') ++next;
    Lines.push_back({Data.substr(pos, end - pos), Data.substr(end, next - end)});
    pos = next;
  }
}

// After one WriteString the file is the old one with one line replaced, or
// with one key line (or a section header and a key line) added; the only
// other change allowed is a line end given to a last line that had none.
void CheckOneEntryChanged(const std::string& Before, const std::string& After) {
  // A byte-order mark stays where it is, ahead of the first line.
  static const std::string Bom = "\xEF\xBB\xBF";
  const bool bom = Before.compare(0, 3, Bom) == 0;
  FUZZ_CHECK(bom == (After.compare(0, 3, Bom) == 0));
  static std::vector<TLineOfFile> a, b;
  LinesOf(std::string_view(Before).substr(bom ? 3 : 0), a);
  LinesOf(std::string_view(After).substr(bom ? 3 : 0), b);
  auto same = [](const TLineOfFile& Old, const TLineOfFile& New) {
    return Old.Text == New.Text && (Old.End == New.End || (Old.End.empty() && New.End == "\r\n"));
  };
  size_t front = 0;
  while (front < a.size() && front < b.size() && same(a[front], b[front])) ++front;
  size_t back = 0;
  while (back < a.size() - front && back < b.size() - front &&
         same(a[a.size() - 1 - back], b[b.size() - 1 - back]))
    ++back;
  const size_t removed = a.size() - front - back, added = b.size() - front - back;
  FUZZ_CHECK(removed <= 1);
  FUZZ_CHECK(added >= 1 && added <= 2);
  FUZZ_CHECK(added == 1 || removed == 0);
  // Only the old last line may have gained a line end.
  for (size_t i = 0; i < front; ++i) FUZZ_CHECK(a[i].End == b[i].End || i + 1 == a.size());
}

// The integer rule, written out: blanks, a sign, a hexadecimal prefix ("$",
// "x", "0x", either case of x), then only digits of that base, in range.
// Decimal and negative numbers must fit 32 signed bits; unsigned
// hexadecimal up to FFFFFFFF reads as its bit pattern.
bool ReadIntegerSlowly(const std::string& Text, int32_t& Value) {
  size_t i = 0;
  while (i < Text.size() && Text[i] == ' ') ++i;
  bool negative = false;
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
  int base = 10;
  if (i < Text.size() && (Text[i] == '$' || Text[i] == 'x' || Text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < Text.size() && Text[i] == '0' && (Text[i + 1] == 'x' || Text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= Text.size()) return false;
  uint64_t v = 0;
  for (; i < Text.size(); ++i) {
    const char c = Text[i];
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return false;
    v = v * uint64_t(base) + uint64_t(d);
    if (v > 0xFFFFFFFFull) return false;
  }
  if (negative) {
    if (v > 0x80000000ull) return false;
    Value = v == 0x80000000ull ? std::numeric_limits<int32_t>::min() : -int32_t(v);
    return true;
  }
  if (base == 10 && v > 0x7FFFFFFFull) return false;
  Value = int32_t(uint32_t(v));
  return true;
}

void CheckInteger(const std::string& Text) {
  int32_t want = 0;
  if (ReadIntegerSlowly(Text, want)) {
    FUZZ_CHECK(StrToIntDef(Text, 11) == want);
    FUZZ_CHECK(StrToIntDef(Text, -7) == want);
  } else {
    FUZZ_CHECK(StrToIntDef(Text, 11) == 11);
    FUZZ_CHECK(StrToIntDef(Text, -7) == -7);
  }
}

std::string ReadNoThrow(TIniContents& Contents, const TProbe& P, const std::string& Default) {
  try {
    const std::string s = Contents.ReadString(P.Section, P.Key, Default);
    FUZZ_CHECK(s.size() <= 2047);
    return s;
  } catch (...) {
    FuzzFail(__FILE__, __LINE__, "a settings read threw");
  }
}

// The same read on contents parsed for this one call.
std::string ReadOnceNoThrow(const std::string& Data, const TProbe& P, const std::string& Default) {
  try {
    const std::string s = IniReadString(Data, P.Section, P.Key, Default);
    FUZZ_CHECK(s.size() <= 2047);
    return s;
  } catch (...) {
    FuzzFail(__FILE__, __LINE__, "a settings read threw");
  }
}

bool WriteNoThrow(std::string& Data, const TProbe& P) {
  try {
    return IniWriteString(Data, P.Section, P.Key, P.Value);
  } catch (...) {
    FuzzFail(__FILE__, __LINE__, "a settings write threw");
  }
}

bool WriteNoThrow(TIniContents& Contents, const TProbe& P) {
  try {
    return Contents.WriteString(P.Section, P.Key, P.Value);
  } catch (...) {
    FuzzFail(__FILE__, __LINE__, "a settings write threw");
  }
}

// The file operations are the in-memory ones between reading and replacing
// the file: one read and one write through a real file per input.
void CheckFile(const std::string& Contents, const TProbe& Raw) {
  const std::string path = FuzzScratch().File("settings.ini");
  std::remove(path.c_str());
  if (!Contents.empty()) WriteFuzzFile(path, Contents);
  TIniFile ini(path);
  FUZZ_CHECK(ini.ReadString(Raw.Section, Raw.Key, "dflt") ==
             IniReadString(Contents, Raw.Section, Raw.Key, "dflt"));
  const std::string text = ini.ReadString(Raw.Section, Raw.Key, "");
  FUZZ_CHECK(ini.ReadInteger(Raw.Section, Raw.Key, 5) == StrToIntDef(text, 5));
  FUZZ_CHECK(ini.ReadBool(Raw.Section, Raw.Key, true) == (StrToIntDef(text, 1) != 0));

  const TProbe p = Storable(Raw);
  std::string want = Contents;
  IniWriteString(want, p.Section, p.Key, p.Value);
  try {
    ini.WriteString(p.Section, p.Key, p.Value);
  } catch (const EIniFileException& e) {
    std::fprintf(stderr, "%s\n", e.what());
    FuzzFail(__FILE__, __LINE__, "a write to a writable folder failed");
  }
  FUZZ_CHECK(ReadFuzzFile(path) == want);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const bool hasProbes =
      std::string_view(reinterpret_cast<const char*>(Data), Size).find("\n~~~~\n") !=
      std::string_view::npos;
  const auto pieces = SplitFuzzInput(Data, Size, 2);
  std::vector<TProbe> probes =
      hasProbes ? ParseProbes(pieces[1])
                : std::vector<TProbe>(std::begin(DefaultProbes), std::end(DefaultProbes));

  std::vector<TProbe> storable;
  for (const TProbe& raw : probes) storable.push_back(Storable(raw));

  // One parse serves the whole input: its reads and writes follow the
  // writes on the bytes, so it is checked against them after every write.
  std::string data = pieces[0];
  TIniContents contents(data);
  for (const TProbe& p : probes) {
    ReadNoThrow(contents, p, "dflt");
    CheckInteger(p.Value);
  }
  CheckInteger(pieces[0].substr(0, 64));

  // What every entry reads before the next write.
  std::vector<std::string> others;
  others.reserve(storable.size());
  for (const TProbe& o : storable) others.push_back(ReadNoThrow(contents, o, "<none>"));

  for (const TProbe& p : storable) {
    // The write on the bytes (parsed for it) and on the contents parsed
    // before (and read and written since) give the same bytes.
    const std::string before = data;
    const bool changed = WriteNoThrow(data, p);
    FUZZ_CHECK(changed == (data != before));
    FUZZ_CHECK(WriteNoThrow(contents, p) == changed);
    FUZZ_CHECK(contents.Data() == data);
    if (changed) CheckOneEntryChanged(before, data);

    // The value reads back, from the written contents and from their bytes
    // parsed again; writing it again changes nothing.
    TIniContents reparsed(data);
    FUZZ_CHECK(ReadNoThrow(contents, p, "<none>") == p.Value);
    FUZZ_CHECK(ReadNoThrow(reparsed, p, "<none>") == p.Value);
    FUZZ_CHECK(!WriteNoThrow(contents, p));
    FUZZ_CHECK(!WriteNoThrow(reparsed, p));
    FUZZ_CHECK(reparsed.Data() == data);

    // Every other entry reads as before; an entry this write may have
    // reached is read again for the next one.
    for (size_t k = 0; k < storable.size(); ++k) {
      const TProbe& o = storable[k];
      if (!PlainWord(o.Key) || !PlainWord(p.Key) || SameAsciiWord(o.Key, p.Key)) {
        others[k] = ReadNoThrow(contents, o, "<none>");
        continue;
      }
      FUZZ_CHECK(ReadNoThrow(contents, o, "<none>") == others[k]);
      FUZZ_CHECK(ReadNoThrow(reparsed, o, "<none>") == others[k]);
    }
  }

  // Numbers and flags come back as written.
  if (!probes.empty()) {
    TProbe p = storable[0];
    const int32_t n = StrToIntDef(p.Value, int32_t(Size)) ^ int32_t(uint32_t(Size) << 20);
    p.Value = std::to_string(n);
    WriteNoThrow(data, p);
    FUZZ_CHECK(StrToIntDef(ReadOnceNoThrow(data, p, ""), n ^ 1) == n);
    // The real file costs more than all of the above; one input in eight
    // (chosen by its size, so the same input always does) takes it.
    if (Size % 8 == 0) CheckFile(pieces[0], probes[0]);
  }
  return 0;
}
