#include "platform/settings/IniFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/encoding/Nls.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Exceptions.h"
#include "platform/os/FileLock.h"
#include "platform/os/FileSystem.h"

namespace {

// Strings are handed over as C strings on the original platform, so a NUL
// ends them. A line break inside a name or value would turn into lines of
// their own (a forged "[MAIN]" header in a file path, say); it is stored as a
// space, and lookups treat names the same way so the entry is found again.
std::string Sanitize(const std::string& s) {
  std::string out = s.substr(0, s.find('\0'));
  // Most names and values hold no line break: two block searches tell.
  if (out.find('\r') == std::string::npos && out.find('\n') == std::string::npos) return out;
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

bool IsSpace(char c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x1A;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  return s;
}

// Names compare as AnsiCompareText does: byte by byte through the user's
// code page's upper-case table.
using TFoldTable = std::array<uint8_t, 256>;

TFoldTable MakeFoldTable() {
  std::array<char, 256> bytes;
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i);
  CharUpperBuffA(bytes.data(), uint32_t(bytes.size()));
  TFoldTable t;
  for (size_t i = 0; i < t.size(); ++i) t[i] = uint8_t(bytes[i]);
  return t;
}

// The table of the code page asked for last, kept per thread: every
// profile parsed needs one, and the code page hardly ever changes.
const TFoldTable& FoldTableFor(uint32_t CodePage) {
  thread_local bool ready = false;
  thread_local uint32_t codePage = 0;
  thread_local TFoldTable table{};
  if (!ready || codePage != CodePage) {
    table = MakeFoldTable();
    codePage = CodePage;
    ready = true;
  }
  return table;
}

bool SameName(const TFoldTable& Fold, std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold[uint8_t(a[i])] != Fold[uint8_t(b[i])]) return false;
  return true;
}

uint64_t HashName(const TFoldTable& Fold, std::string_view s) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (char c : s) h = (h ^ Fold[uint8_t(c)]) * 1099511628211ull;
  return h;
}

// One physical line of the file, kept byte for byte so that a rewrite leaves
// every line it does not change exactly as it was. A line refers into its
// profile's byte pool: its text, then its line end ("\r\n", "\n", "\r", or
// nothing on the last line). Name and value are ranges of the pool as well.
struct TLine {
  size_t Off = 0;
  uint32_t Len = 0;  // without the line end
  uint8_t EndLen = 0;
  enum : uint8_t { lkBlank, lkSection, lkKey } Kind = lkBlank;
  bool HasValue = false;
  uint32_t NameOff = 0;  // relative to Off: the section or key name, trimmed
  uint32_t NameLen = 0;
  uint32_t ValueOff = 0;  // relative to Off: trimmed, quotes still on
  uint32_t ValueLen = 0;
};

// A section header and the lines up to the next one. Keys are looked up
// through an open-addressing table of line indexes (built on first use) so
// that a section of many thousand positions costs no scan per key; the
// table holds the first line of each name, as the first key wins.
struct TSection {
  TLine Header;
  std::vector<TLine> Lines;
  int64_t LastKey = -1;         // index of the section's last key line
  std::vector<uint32_t> Table;  // line index + 1; 0 is a free slot
  uint32_t TableCount = 0;
};

// A parsed file. Pool starts with the file's bytes as read (PoolFileSize
// of them); lines that writes add or change are appended after them.
struct TProfile {
  std::string Pool;
  size_t PoolFileSize = 0;
  size_t BomLen = 0;
  std::vector<TLine> Preamble;  // lines before the first section
  std::vector<TSection> Sections;
  bool FoldReady = false;
  uint32_t FoldCodePage = 0;  // the code page the key tables were built for
  TFoldTable Fold{};

  std::string_view Text(const TLine& l) const { return {Pool.data() + l.Off, l.Len}; }
  std::string_view Name(const TLine& l) const {
    return {Pool.data() + l.Off + l.NameOff, l.NameLen};
  }
  std::string_view Value(const TLine& l) const {
    return {Pool.data() + l.Off + l.ValueOff, l.ValueLen};
  }
};

void ParseLine(const std::string& Pool, TLine& line) {
  const std::string_view text(Pool.data() + line.Off, line.Len);
  const std::string_view t = Trim(text);
  line.Kind = TLine::lkBlank;
  line.HasValue = false;
  line.NameOff = line.NameLen = line.ValueOff = line.ValueLen = 0;
  if (t.empty()) return;
  auto setName = [&](std::string_view n) {
    line.NameOff = uint32_t(n.data() - text.data());
    line.NameLen = uint32_t(n.size());
  };
  if (t[0] == '[') {
    const size_t close = t.rfind(']');
    if (close != std::string_view::npos && close > 0) {
      line.Kind = TLine::lkSection;
      setName(Trim(t.substr(1, close - 1)));
      return;
    }
  }
  line.Kind = TLine::lkKey;
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos) {
    setName(t);
    return;
  }
  setName(Trim(t.substr(0, eq)));
  line.HasValue = true;
  const std::string_view v = TrimLeft(t.substr(eq + 1));
  line.ValueOff = uint32_t(v.data() - text.data());
  line.ValueLen = uint32_t(v.size());
}

// A new line at the end of the pool.
TLine AppendLine(TProfile& p, std::string_view Text, std::string_view End) {
  TLine line;
  line.Off = p.Pool.size();
  line.Len = uint32_t(Text.size());
  line.EndLen = uint8_t(End.size());
  p.Pool.append(Text);
  p.Pool.append(End);
  ParseLine(p.Pool, line);
  return line;
}

void AddLine(TProfile& p, const TLine& line) {
  if (line.Kind == TLine::lkSection) {
    p.Sections.emplace_back();
    p.Sections.back().Header = line;
  } else if (p.Sections.empty()) {
    p.Preamble.push_back(line);
  } else {
    TSection& s = p.Sections.back();
    if (line.Kind == TLine::lkKey) s.LastKey = int64_t(s.Lines.size());
    s.Lines.push_back(line);
  }
}

void ParseProfile(TProfile& p) {
  const std::string& data = p.Pool;
  size_t pos = 0;
  if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = p.BomLen = 3;
  // The lines are gathered in one block first and then handed to their
  // sections in one piece each, rather than grown line by line.
  std::vector<TLine> lines;
  size_t lineFeeds = 0;
  for (size_t lf = data.find('\n'); lf != std::string::npos; lf = data.find('\n', lf + 1))
    ++lineFeeds;
  lines.reserve(lineFeeds + 1);
  // The next CR and the next LF, each found by a block search and searched
  // again only once passed, rather than every byte tested against both.
  size_t nextCr = data.find('\r', pos), nextLf = data.find('\n', pos);
  while (pos < data.size()) {
    TLine line;
    line.Off = pos;
    if (nextCr < pos) nextCr = data.find('\r', pos);
    if (nextLf < pos) nextLf = data.find('\n', pos);
    size_t end = std::min(nextCr, nextLf);
    if (end == std::string::npos) end = data.size();
    size_t next = end;
    if (next < data.size()) {
      ++next;
      if (data[end] == '\r' && next < data.size() && data[next] == '\n') ++next;
    }
    line.Len = uint32_t(end - pos);
    line.EndLen = uint8_t(next - end);
    ParseLine(data, line);
    lines.push_back(line);
    pos = next;
  }
  auto sectionEnd = [&](size_t From) {
    while (From < lines.size() && lines[From].Kind != TLine::lkSection) ++From;
    return From;
  };
  p.Sections.reserve(size_t(std::count_if(
      lines.begin(), lines.end(), [](const TLine& l) { return l.Kind == TLine::lkSection; })));
  size_t i = sectionEnd(0);
  p.Preamble.assign(lines.begin(), lines.begin() + int64_t(i));
  while (i < lines.size()) {
    const size_t end = sectionEnd(i + 1);
    TSection& s = p.Sections.emplace_back();
    s.Header = lines[i];
    s.Lines.assign(lines.begin() + int64_t(i + 1), lines.begin() + int64_t(end));
    for (size_t k = 0; k < s.Lines.size(); ++k)
      if (s.Lines[k].Kind == TLine::lkKey) s.LastKey = int64_t(k);
    i = end;
  }
}

std::string Serialize(const TProfile& p) {
  std::string out;
  size_t size = p.BomLen;
  auto lineSize = [](const TLine& l) { return size_t(l.Len) + l.EndLen; };
  for (const TLine& l : p.Preamble) size += lineSize(l);
  for (const TSection& s : p.Sections) {
    size += lineSize(s.Header);
    for (const TLine& l : s.Lines) size += lineSize(l);
  }
  out.reserve(size);
  out.append(p.Pool, 0, p.BomLen);
  auto put = [&](const TLine& l) { out.append(p.Pool, l.Off, lineSize(l)); };
  for (const TLine& l : p.Preamble) put(l);
  for (const TSection& s : p.Sections) {
    put(s.Header);
    for (const TLine& l : s.Lines) put(l);
  }
  return out;
}

// The key tables hold folded names: a change of the user's code page makes
// them stale.
void PrepareFold(TProfile& p) {
  const uint32_t cp = GetACP();
  if (p.FoldReady && cp == p.FoldCodePage) return;
  p.FoldReady = true;
  p.FoldCodePage = cp;
  p.Fold = FoldTableFor(cp);
  for (TSection& s : p.Sections) {
    s.Table.clear();
    s.TableCount = 0;
  }
}

void TableInsert(const TProfile& p, TSection& s, uint32_t Index) {
  const size_t mask = s.Table.size() - 1;
  const std::string_view name = p.Name(s.Lines[Index]);
  for (size_t i = HashName(p.Fold, name) & mask;; i = (i + 1) & mask) {
    if (s.Table[i] == 0) {
      s.Table[i] = Index + 1;
      ++s.TableCount;
      return;
    }
    // Of two lines with one name the first stays in the table.
    if (SameName(p.Fold, p.Name(s.Lines[s.Table[i] - 1]), name)) return;
  }
}

void BuildTable(const TProfile& p, TSection& s) {
  size_t keys = 0;
  for (const TLine& l : s.Lines) keys += l.Kind == TLine::lkKey;
  size_t size = 16;
  while (size < 2 * keys + 2) size *= 2;
  s.Table.assign(size, 0);
  s.TableCount = 0;
  for (size_t i = 0; i < s.Lines.size(); ++i)
    if (s.Lines[i].Kind == TLine::lkKey) TableInsert(p, s, uint32_t(i));
}

// A key line added at the end of the section's keys (it is the last of its
// name there, so the table only gains it when the name is new).
void TableAdd(const TProfile& p, TSection& s, uint32_t Index) {
  if (s.Table.empty()) return;  // built on first use
  if (2 * (s.TableCount + 1) >= s.Table.size()) {
    s.Table.clear();
    return;
  }
  TableInsert(p, s, Index);
}

int64_t FindSection(TProfile& p, std::string_view Section) {
  PrepareFold(p);
  for (size_t i = 0; i < p.Sections.size(); ++i)
    if (SameName(p.Fold, p.Name(p.Sections[i].Header), Section)) return int64_t(i);
  return -1;
}

struct TKeyMatch {
  int64_t Line = -1;          // index in the section's lines; -1: no such key
  std::string_view Spelling;  // the key as the file spells it
  bool HasValue = false;
  std::string_view Value;
};

// The first key named Ident in section s. A file path may contain "=",
// which the line's first "=" would cut off (so no line's name can equal
// it); such a name matches a line that starts with the whole name and an
// "=", so that its entry is found again rather than added once more on
// every write.
TKeyMatch FindKey(TProfile& p, TSection& s, std::string_view Ident) {
  TKeyMatch match;
  if (Ident.find('=') == std::string_view::npos) {
    if (s.Table.empty()) BuildTable(p, s);
    const size_t mask = s.Table.size() - 1;
    for (size_t i = HashName(p.Fold, Ident) & mask; s.Table[i] != 0; i = (i + 1) & mask) {
      const TLine& l = s.Lines[s.Table[i] - 1];
      if (SameName(p.Fold, p.Name(l), Ident)) {
        match = {int64_t(s.Table[i] - 1), p.Name(l), l.HasValue, p.Value(l)};
        break;
      }
    }
    return match;
  }
  for (size_t i = 0; i < s.Lines.size(); ++i) {
    const TLine& l = s.Lines[i];
    if (l.Kind != TLine::lkKey || !l.HasValue) continue;
    const std::string_view t = Trim(p.Text(l));
    if (t.size() <= Ident.size() || !SameName(p.Fold, t.substr(0, Ident.size()), Ident)) continue;
    const std::string_view rest = TrimLeft(t.substr(Ident.size()));
    if (rest.empty() || rest[0] != '=') continue;
    return {int64_t(i), t.substr(0, Ident.size()), true, TrimLeft(rest.substr(1))};
  }
  return match;
}

// Where a line is inserted before Index of section Sec (-1: the preamble),
// the line before it must end: a last line without a line end gets CR LF.
void EndPreviousLine(TProfile& p, int64_t Sec, size_t Index) {
  TLine* prev = nullptr;
  if (Sec >= 0 && Index > 0) {
    prev = &p.Sections[size_t(Sec)].Lines[Index - 1];
  } else if (Sec >= 0) {
    prev = &p.Sections[size_t(Sec)].Header;
  } else if (Index > 0) {
    prev = &p.Preamble[Index - 1];
  }
  if (prev == nullptr || prev->EndLen != 0) return;
  const std::string text(p.Text(*prev));
  *prev = AppendLine(p, text, "\r\n");
}

// The line that ends the file, or nullptr for an empty one.
int64_t LastSectionOrPreamble(const TProfile& p, size_t& Count) {
  if (!p.Sections.empty()) {
    Count = p.Sections.back().Lines.size();
    return int64_t(p.Sections.size()) - 1;
  }
  Count = p.Preamble.size();
  return -1;
}

// Sets Ident in Section to Value in the parsed file; false when the file
// already says so.
bool SetValue(TProfile& p, std::string_view Section, std::string_view Ident,
              std::string_view Value) {
  std::string keyLine(Ident);
  keyLine.push_back('=');
  keyLine.append(Value);
  const int64_t sec = FindSection(p, Section);
  if (sec < 0) {
    size_t count;
    const int64_t last = LastSectionOrPreamble(p, count);
    EndPreviousLine(p, last, count);
    std::string header = "[";
    header.append(Section);
    header.push_back(']');
    AddLine(p, AppendLine(p, header, "\r\n"));
    AddLine(p, AppendLine(p, keyLine, "\r\n"));
    return true;
  }
  TSection& s = p.Sections[size_t(sec)];
  const TKeyMatch key = FindKey(p, s, Ident);
  if (key.Line >= 0) {
    if (key.HasValue && key.Value == Trim(Value)) return false;
    TLine& line = s.Lines[size_t(key.Line)];
    std::string text(key.Spelling);
    text.push_back('=');
    text.append(Value);
    const uint32_t endLen = line.EndLen;
    const std::string end = p.Pool.substr(line.Off + line.Len, endLen);
    line = AppendLine(p, text, end);
    return true;
  }
  // After the section's last key; the lines after it are blank, so no
  // index in the key table moves.
  const size_t at = size_t(s.LastKey + 1);
  EndPreviousLine(p, sec, at);
  s.Lines.insert(s.Lines.begin() + int64_t(at), AppendLine(p, keyLine, "\r\n"));
  s.LastKey = int64_t(at);
  TableAdd(p, s, uint32_t(at));
  return true;
}

// Removes every key named Ident from Section; false when there is none.
// The lines around it stay as they are.
bool DeleteValue(TProfile& p, std::string_view Section, std::string_view Ident) {
  const int64_t sec = FindSection(p, Section);
  if (sec < 0) return false;
  TSection& s = p.Sections[size_t(sec)];
  bool deleted = false;
  for (TKeyMatch key = FindKey(p, s, Ident); key.Line >= 0; key = FindKey(p, s, Ident)) {
    s.Lines.erase(s.Lines.begin() + key.Line);
    // Line indexes behind it moved: the key table is built again when next
    // needed.
    s.Table.clear();
    s.TableCount = 0;
    deleted = true;
  }
  s.LastKey = -1;
  for (size_t i = 0; i < s.Lines.size(); ++i)
    if (s.Lines[i].Kind == TLine::lkKey) s.LastKey = int64_t(i);
  return deleted;
}

std::string StripQuotes(std::string_view v) {
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

constexpr size_t MaxValueChars = 2047;  // what a 2048-byte buffer holds

std::string Limit(std::string s) {
  if (s.size() > MaxValueChars) s.resize(MaxValueChars);
  return s;
}

[[noreturn]] void WriteFailed(const std::string& FileName) {
  throw EIniFileException("Unable to write to " + FileName);
}

// The parsed files of this process, by the name they were opened with. An
// entry is trusted while its file on disk keeps its device, inode, size and
// modification time. A file changed within the file system's time
// granularity of the moment it was read could keep all four; such an entry
// is compared byte for byte until that moment has passed.
struct TCacheEntry {
  std::optional<TProfile> Profile;  // nullopt: nothing cached
  TFileStamp Stamp;
  int64_t ReadAtNs = 0;  // wall clock
  int32_t UpdateDepth = 0;
  bool Dirty = false;               // changed by writes inside an update, not yet on disk
  bool Unreadable = false;          // inside an update: the file exists but could not be read
  bool Discarded = false;           // an inner update was left without Commit
  std::unique_ptr<TSaveLock> Lock;  // held from the outer update's start to its end
};

std::mutex CacheLock;
// Held by the thread that has an update under way, for the update's whole
// life, and by a write of its own: an update collects only its own
// thread's writes, and another thread's write or update waits for it to be
// on disk. Taken before CacheLock, never after it, so that waiting for
// another program's save lock keeps no reader of the cache waiting.
std::recursive_mutex& UpdateLock() {
  static auto* lock = new std::recursive_mutex;
  return *lock;
}
// Never destroyed: a save that runs while the process ends (from an
// exit handler, or a form destroyed with the application object) still
// finds it.
std::map<std::string, TCacheEntry>& Cache() {
  static auto* cache = new std::map<std::string, TCacheEntry>;
  return *cache;
}

std::atomic<int32_t> SavesUnderWay{0};
std::atomic<int32_t> LockWaitMs{3000};

// Files that tests and tools open in large numbers must not pile up.
constexpr size_t MaxCachedFiles = 8;

constexpr int64_t RacyNanoseconds = 20'000'000;  // above any file system's time granularity

bool IsRacy(const TCacheEntry& e) {
  return std::max(e.Stamp.MTimeNs, e.Stamp.CTimeNs) + RacyNanoseconds >= e.ReadAtNs;
}

enum TLoadResult : uint8_t { lrMissing, lrLoaded, lrUnreadable };

// A file past the parse limit (grown by hand, or by an older copy that kept
// every position for good) is read up to the limit, to the end of its last
// whole line there: the settings at its start still count, and the next
// save writes back what was read, which trims it.
std::optional<std::string> ReadOversized(const std::string& FileName, TFileStamp& Stamp) {
  auto data = ReadFileStart(FileName, Stamp, MaxIniFileSize);
  if (!data) return data;
  const size_t end = data->find_last_of("\r\n");
  data->resize(end == std::string::npos ? 0 : end + 1);
  return data;
}

// Brings the entry up to date with the file on disk; inside an update the
// entry is the file until it is committed.
TLoadResult Load(const std::string& FileName, TCacheEntry& e) {
  if (e.UpdateDepth > 0 && (e.Profile || e.Unreadable)) {
    return e.Unreadable ? lrUnreadable : lrLoaded;
  }
  TFileInfo info;
  const TStatResult found = GetFileInfo(FileName, info);
  if (found != srFound) {
    e.Profile.reset();
    if (found == srFailed) return lrUnreadable;
    e.Profile.emplace();
    e.Stamp = TFileStamp{};
    e.ReadAtNs = 0;
    return lrMissing;
  }
  if (e.Profile && e.Stamp.Ino != 0 && info.Stamp == e.Stamp) {
    if (!IsRacy(e)) return lrLoaded;
    TFileStamp stamp;
    const int64_t now = WallClockNs();
    const auto data = ReadWholeFile(FileName, stamp, MaxIniFileSize);
    if (data && stamp == e.Stamp &&
        std::string_view(*data) ==
            std::string_view(e.Profile->Pool).substr(0, e.Profile->PoolFileSize)) {
      e.ReadAtNs = now;
      return lrLoaded;
    }
  }
  e.Profile.reset();
  TFileStamp stamp;
  e.ReadAtNs = WallClockNs();
  auto data = ReadWholeFile(FileName, stamp, MaxIniFileSize);
  if (!data && info.Stamp.Size > MaxIniFileSize) data = ReadOversized(FileName, stamp);
  if (!data) return lrUnreadable;
  TProfile& p = e.Profile.emplace();
  p.Pool = std::move(*data);
  p.PoolFileSize = p.Pool.size();
  ParseProfile(p);
  e.Stamp = stamp;
  return lrLoaded;
}

TCacheEntry& EntryFor(const std::string& FileName) {
  auto& cache = Cache();
  if (cache.size() >= MaxCachedFiles && cache.find(FileName) == cache.end()) {
    for (auto it = cache.begin(); it != cache.end();)
      it = it->second.UpdateDepth == 0 ? cache.erase(it) : std::next(it);
  }
  return cache[FileName];
}

// Puts the entry's profile on disk in one atomic replace; on failure the
// old file stays as it was. Either way the entry is dropped: what is on
// disk is read again when next needed. Temporary files that killed writers
// left go even when nothing changed.
void WriteEntry(const std::string& FileName, TCacheEntry& e) {
  const bool dirty = e.Dirty && !e.Discarded;
  const bool unreadable = e.Unreadable && !e.Discarded;
  std::optional<TProfile> profile = std::move(e.Profile);
  e.Profile.reset();
  e.Dirty = false;
  e.Unreadable = false;
  e.Discarded = false;
  if (unreadable) WriteFailed(FileName);

  // A link to the settings file stays a link: the file it points to is the
  // one replaced.
  std::string target = FileName;
  if (IsSymbolicLink(FileName)) {
    std::optional<std::string> real = RealPath(FileName);
    if (!real) {
      if (!dirty) return;
      WriteFailed(FileName);
    }
    target = std::move(*real);
  }
  if (!dirty || !profile) {
    RemoveStaleTemps(FolderOf(target), target);
    return;
  }
  TFileInfo info;
  const bool exists = GetFileInfo(target, info) == srFound;
  if (exists && !info.IsRegular) WriteFailed(FileName);
  // A file without write permission is read-only on purpose; it is not
  // replaced behind the user's back, not even by a privileged user.
  if (exists && ((info.Mode & 0222) == 0 || !FileWritable(target))) WriteFailed(FileName);
  if (!ReplaceFileAtomically(target, Serialize(*profile), exists ? &info : nullptr))
    WriteFailed(FileName);
}

}  // namespace

int32_t StrToIntDef(const std::string& Text, int32_t Default) {
  size_t i = 0;
  while (i < Text.size() && Text[i] == ' ') ++i;
  bool negative = false;
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
  bool hex = false;
  if (i < Text.size() && (Text[i] == '$' || Text[i] == 'x' || Text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < Text.size() && Text[i] == '0' && (Text[i + 1] == 'x' || Text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= Text.size()) return Default;
  // Accumulate in 64 bits and stop as soon as the value leaves the 32-bit
  // range, so that no length of digits can overflow.
  const uint64_t limit = hex && !negative ? 0xFFFFFFFFull
                         : negative       ? 0x80000000ull
                                          : 0x7FFFFFFFull;
  uint64_t value = 0;
  for (; i < Text.size(); ++i) {
    const char c = Text[i];
    uint32_t d;
    if (c >= '0' && c <= '9')
      d = uint32_t(c - '0');
    else if (hex && c >= 'a' && c <= 'f')
      d = uint32_t(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F')
      d = uint32_t(c - 'A' + 10);
    else
      return Default;
    value = value * (hex ? 16 : 10) + d;
    if (value > limit) return Default;
  }
  // Hexadecimal up to $FFFFFFFF is the 32-bit pattern read as signed.
  const uint32_t bits = negative ? uint32_t(0) - uint32_t(value) : uint32_t(value);
  return static_cast<int32_t>(bits);
}

namespace {

// What ReadString does once the file is parsed; Default is prepared already.
std::string ReadFromProfile(TProfile& p, const std::string& Section, const std::string& Ident,
                            const std::string& Default, bool Whole = false) {
  const int64_t sec = FindSection(p, Trim(Section));
  if (sec < 0) return Default;
  const TKeyMatch key = FindKey(p, p.Sections[size_t(sec)], Trim(Ident));
  if (key.Line < 0 || !key.HasValue) return Default;
  return Whole ? StripQuotes(key.Value) : Limit(StripQuotes(key.Value));
}

// Every key of a section that has a value, each name once (its first line),
// in the file's order, values whole.
std::vector<std::pair<std::string, std::string>> SectionFromProfile(TProfile& p,
                                                                    const std::string& Section) {
  std::vector<std::pair<std::string, std::string>> out;
  const int64_t sec = FindSection(p, Trim(Section));
  if (sec < 0) return out;
  TSection& s = p.Sections[size_t(sec)];
  if (s.Table.empty()) BuildTable(p, s);
  const size_t mask = s.Table.size() - 1;
  for (size_t i = 0; i < s.Lines.size(); ++i) {
    const TLine& l = s.Lines[i];
    if (l.Kind != TLine::lkKey || !l.HasValue) continue;
    // A later line of a name already seen is not what a lookup finds.
    const std::string_view name = p.Name(l);
    size_t slot = HashName(p.Fold, name) & mask;
    while (s.Table[slot] != 0 && !SameName(p.Fold, p.Name(s.Lines[s.Table[slot] - 1]), name))
      slot = (slot + 1) & mask;
    if (s.Table[slot] != i + 1) continue;
    out.emplace_back(std::string(name), StripQuotes(p.Value(l)));
  }
  return out;
}

// Removes every line of the keys named in Idents from Section in one pass;
// false when there was none.
bool DeleteValues(TProfile& p, std::string_view Section, const std::vector<std::string>& Idents) {
  const int64_t sec = FindSection(p, Section);
  if (sec < 0 || Idents.empty()) return false;
  auto fold = [&p](std::string_view n) {
    std::string f(n);
    for (char& c : f) c = char(p.Fold[uint8_t(c)]);
    return f;
  };
  std::unordered_set<std::string> names;
  names.reserve(Idents.size());
  for (const std::string& n : Idents) names.insert(fold(Trim(n)));
  TSection& s = p.Sections[size_t(sec)];
  const size_t before = s.Lines.size();
  s.Lines.erase(std::remove_if(s.Lines.begin(), s.Lines.end(),
                               [&](const TLine& l) {
                                 return l.Kind == TLine::lkKey && names.count(fold(p.Name(l))) > 0;
                               }),
                s.Lines.end());
  if (s.Lines.size() == before) return false;
  s.Table.clear();
  s.TableCount = 0;
  s.LastKey = -1;
  for (size_t i = 0; i < s.Lines.size(); ++i)
    if (s.Lines[i].Kind == TLine::lkKey) s.LastKey = int64_t(i);
  return true;
}

std::string PreparedDefault(const std::string& Default) {
  std::string def = Sanitize(Default);
  while (!def.empty() && def.back() == ' ') def.pop_back();
  return Limit(StripQuotes(def));
}

}  // namespace

namespace {

// Ident's value in Section of FileName, or Default (prepared already) where
// there is none; Long reads it whole, past the profile functions' limit.
std::string ReadValue(const std::string& FileName, const std::string& Section,
                      const std::string& Ident, const std::string& Default, bool Long) {
  const std::string section = Sanitize(Section);
  const std::string ident = Sanitize(Ident);
  if (Trim(ident).empty()) return Default;
  std::lock_guard<std::mutex> lock(CacheLock);
  TCacheEntry& e = EntryFor(FileName);
  if (Load(FileName, e) != lrLoaded) return Default;
  return ReadFromProfile(*e.Profile, section, ident, Default, Long);
}

}  // namespace

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const {
  return ReadValue(FFileName, Section, Ident, PreparedDefault(Default), false);
}

std::string TIniFile::ReadLongString(const std::string& Section, const std::string& Ident,
                                     const std::string& Default) const {
  return ReadValue(FFileName, Section, Ident, Sanitize(Default), true);
}

std::vector<std::pair<std::string, std::string>> TIniFile::ReadSection(
    const std::string& Section) const {
  std::lock_guard<std::mutex> lock(CacheLock);
  TCacheEntry& e = EntryFor(FFileName);
  if (Load(FFileName, e) != lrLoaded) return {};
  return SectionFromProfile(*e.Profile, Sanitize(Section));
}

struct TIniContents::TParsed {
  TProfile Profile;
};

TIniContents::TIniContents(const std::string& Data) : FParsed(std::make_unique<TParsed>()) {
  TProfile& p = FParsed->Profile;
  p.Pool = Data;
  p.PoolFileSize = p.Pool.size();
  ParseProfile(p);
}

TIniContents::~TIniContents() = default;

std::string TIniContents::ReadString(const std::string& Section, const std::string& Ident,
                                     const std::string& Default) {
  const std::string def = PreparedDefault(Default);
  const std::string ident = Sanitize(Ident);
  if (Trim(ident).empty()) return def;
  return ReadFromProfile(FParsed->Profile, Sanitize(Section), ident, def);
}

bool TIniContents::WriteString(const std::string& Section, const std::string& Ident,
                               const std::string& Value) {
  const std::string section = Sanitize(Section);
  const std::string ident = Sanitize(Ident);
  const std::string value = Sanitize(Value);
  return SetValue(FParsed->Profile, Trim(section), Trim(ident), TrimLeft(value));
}

std::string TIniContents::Data() const {
  return Serialize(FParsed->Profile);
}

std::string IniReadString(const std::string& Data, const std::string& Section,
                          const std::string& Ident, const std::string& Default) {
  // Nothing to look up: not worth parsing.
  if (Trim(Sanitize(Ident)).empty()) return PreparedDefault(Default);
  return TIniContents(Data).ReadString(Section, Ident, Default);
}

bool IniWriteString(std::string& Data, const std::string& Section, const std::string& Ident,
                    const std::string& Value) {
  TIniContents contents(Data);
  if (!contents.WriteString(Section, Ident, Value)) return false;
  Data = contents.Data();
  return true;
}

int32_t TIniFile::ReadInteger(const std::string& Section, const std::string& Ident,
                              int32_t Default) const {
  return StrToIntDef(ReadString(Section, Ident, ""), Default);
}

bool TIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

namespace {

// Applies Edit to the parsed file and writes it when Edit says it changed
// anything, as one update (or as part of the update under way).
void ChangeFile(const std::string& FFileName, const std::function<bool(TProfile&)>& Edit) {
  std::lock_guard<std::recursive_mutex> updating(UpdateLock());
  {
    std::lock_guard<std::mutex> lock(CacheLock);
    TCacheEntry& e = EntryFor(FFileName);
    if (e.UpdateDepth > 0) {
      if (Load(FFileName, e) == lrUnreadable) {
        // Reported when the update is written, as the write would be then.
        e.Unreadable = true;
        return;
      }
      if (Edit(*e.Profile)) e.Dirty = true;
      return;
    }
  }
  // A write of its own is an update of one key: under the save lock, on
  // the file as it is now.
  TIniUpdate update(FFileName);
  {
    std::lock_guard<std::mutex> lock(CacheLock);
    TCacheEntry& e = EntryFor(FFileName);
    if (Load(FFileName, e) == lrUnreadable) {
      e.Unreadable = false;
      e.Profile.reset();
      WriteFailed(FFileName);
    }
    if (!Edit(*e.Profile)) return;
    e.Dirty = true;
  }
  update.Commit();
}

}  // namespace

void TIniFile::WriteString(const std::string& Section, const std::string& Ident,
                           const std::string& Value) {
  const std::string section(Trim(Sanitize(Section)));
  const std::string ident(Trim(Sanitize(Ident)));
  const std::string value(TrimLeft(Sanitize(Value)));
  ChangeFile(FFileName, [&](TProfile& p) { return SetValue(p, section, ident, value); });
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  const std::string section(Trim(Sanitize(Section)));
  const std::string ident(Trim(Sanitize(Ident)));
  ChangeFile(FFileName, [&](TProfile& p) { return DeleteValue(p, section, ident); });
}

void TIniFile::DeleteKeys(const std::string& Section, const std::vector<std::string>& Idents) {
  const std::string section(Trim(Sanitize(Section)));
  ChangeFile(FFileName, [&](TProfile& p) { return DeleteValues(p, section, Idents); });
}

void TIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value) {
  WriteString(Section, Ident, std::to_string(Value));
}

void TIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

TIniUpdate::TIniUpdate(std::string FileName) : FFileName(std::move(FileName)) {
  ++SavesUnderWay;
  UpdateLock().lock();
  bool outer;
  {
    std::lock_guard<std::mutex> lock(CacheLock);
    outer = EntryFor(FFileName).UpdateDepth == 0;
  }
  // Only this thread can start an update now: the entry stays as it was
  // seen while the save lock is waited for.
  std::unique_ptr<TSaveLock> saveLock;
  if (outer) saveLock = std::make_unique<TSaveLock>(FFileName, LockWaitMs.load());
  std::lock_guard<std::mutex> lock(CacheLock);
  TCacheEntry& e = EntryFor(FFileName);
  if (e.UpdateDepth == 0) {
    e.Lock = std::move(saveLock);
    // What was parsed before is checked against the disk once, now that
    // no other copy can change it; from here on the entry is the file.
    e.Dirty = e.Unreadable = e.Discarded = false;
    Load(FFileName, e);
  }
  ++e.UpdateDepth;
}

TIniUpdate::~TIniUpdate() {
  {
    std::lock_guard<std::mutex> lock(CacheLock);
    TCacheEntry& e = EntryFor(FFileName);
    if (!FCommitted) {
      // Left without Commit: nothing of it is written. An inner update
      // shares its entry with the outer one, so the outer one is dropped
      // too rather than written in part.
      if (e.UpdateDepth > 1) {
        e.Discarded = true;
      } else {
        e.Profile.reset();
        e.Dirty = e.Unreadable = e.Discarded = false;
      }
    }
    if (e.UpdateDepth > 0 && --e.UpdateDepth == 0) e.Lock.reset();
  }
  UpdateLock().unlock();
  --SavesUnderWay;
}

void TIniUpdate::Commit() {
  FCommitted = true;
  std::lock_guard<std::mutex> lock(CacheLock);
  TCacheEntry& e = EntryFor(FFileName);
  // An update inside another one is written with the outer one.
  if (e.UpdateDepth > 1) return;
  WriteEntry(FFileName, e);
}

bool IniSaveUnderWay() {
  return SavesUnderWay.load() > 0;
}

void SetIniLockWait(int32_t Milliseconds) {
  LockWaitMs = Milliseconds;
}

bool IniFileTooLarge(const std::string& FileName) {
  const std::optional<int64_t> size = RegularFileSize(FileName);
  return size && *size > MaxIniFileSize;
}

std::string EscapeIniPath(const std::string& Path) {
  auto isControl = [](char c) { return uint8_t(c) < 0x20 || c == 0x7F; };
  bool plain = !Path.empty() && Path[0] != '%' && !IsSpace(Path.front()) && !IsSpace(Path.back()) &&
               std::none_of(Path.begin(), Path.end(), isControl);
  if (plain && Path.size() >= 2 && (Path[0] == '"' || Path[0] == '\'') && Path.back() == Path[0])
    plain = false;
  if (Path.empty() || plain) return Path;
  std::string out = "%";
  for (char c : Path) {
    if (isControl(c) || c == ' ' || c == '%' || c == '"' || c == '\'') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", unsigned(uint8_t(c)));
      out.append(hex);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string UnescapeIniPath(const std::string& Value) {
  if (Value.empty() || Value[0] != '%') return Value;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 1; i < Value.size(); ++i) {
    if (Value[i] == '%' && i + 2 < Value.size() && digit(Value[i + 1]) >= 0 &&
        digit(Value[i + 2]) >= 0) {
      out.push_back(char(digit(Value[i + 1]) * 16 + digit(Value[i + 2])));
      i += 2;
    } else {
      out.push_back(Value[i]);
    }
  }
  return out;
}
