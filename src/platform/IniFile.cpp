#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Nls.h"
#include "platform/Paths.h"

namespace {

// Strings are handed over as C strings on the original platform, so a NUL
// ends them. A line break inside a name or value would turn into lines of
// their own (a forged "[MAIN]" header in a file path, say); it is stored as a
// space, and lookups treat names the same way so the entry is found again.
std::string Sanitize(const std::string& s) {
  std::string out = s.substr(0, s.find('\0'));
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

bool IsSpace(char c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x1A;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string TrimLeft(const std::string& s) {
  size_t b = 0;
  while (b < s.size() && IsSpace(s[b])) ++b;
  return s.substr(b);
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && AnsiCompareText(a, b) == 0;
}

// One physical line of the file, kept byte for byte so that a rewrite leaves
// every line it does not change exactly as it was.
struct TLine {
  std::string Text;  // without its line end
  std::string End;   // "\r\n", "\n", "\r" or "" (the last line)
  enum { lkBlank, lkSection, lkKey } Kind = lkBlank;
  std::string Name;  // section or key name, trimmed
  bool HasValue = false;
  std::string Value;  // trimmed, quotes still on
};

struct TProfile {
  std::string Bom;
  std::vector<TLine> Lines;
};

TLine ParseLine(std::string Text, std::string End) {
  TLine line;
  line.Text = std::move(Text);
  line.End = std::move(End);
  const std::string t = Trim(line.Text);
  if (t.empty()) return line;
  if (t[0] == '[') {
    const size_t close = t.rfind(']');
    if (close != std::string::npos && close > 0) {
      line.Kind = TLine::lkSection;
      line.Name = Trim(t.substr(1, close - 1));
      return line;
    }
  }
  line.Kind = TLine::lkKey;
  const size_t eq = t.find('=');
  if (eq == std::string::npos) {
    line.Name = t;
  } else {
    line.Name = Trim(t.substr(0, eq));
    line.HasValue = true;
    line.Value = TrimLeft(t.substr(eq + 1));
  }
  return line;
}

TProfile ParseProfile(const std::string& Data) {
  TProfile p;
  size_t pos = 0;
  if (Data.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    p.Bom = Data.substr(0, 3);
    pos = 3;
  }
  while (pos < Data.size()) {
    size_t end = Data.find_first_of("\r\n", pos);
    if (end == std::string::npos) {
      p.Lines.push_back(ParseLine(Data.substr(pos), ""));
      break;
    }
    size_t next = end + 1;
    if (Data[end] == '\r' && next < Data.size() && Data[next] == '\n') ++next;
    p.Lines.push_back(ParseLine(Data.substr(pos, end - pos), Data.substr(end, next - end)));
    pos = next;
  }
  return p;
}

// Reads the whole file; nullopt with errno set when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& FileName) {
  const int fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct TCloser {
    int Fd;
    ~TCloser() { close(Fd); }
  } closer{fd};
  struct stat st;
  if (fstat(fd, &st) != 0) return std::nullopt;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return std::nullopt;
  }
  std::string data;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    data.append(buf, size_t(n));
  }
  return data;
}

// The line index of the first section named Section, or -1.
int64_t FindSection(const TProfile& p, const std::string& Section) {
  for (size_t i = 0; i < p.Lines.size(); ++i)
    if (p.Lines[i].Kind == TLine::lkSection && SameName(p.Lines[i].Name, Section))
      return int64_t(i);
  return -1;
}

struct TKeyMatch {
  int64_t Line = -1;     // -1: no such key
  std::string Spelling;  // the key as the file spells it
  bool HasValue = false;
  std::string Value;
};

// The first key named Ident in the section whose header is at Header;
// LastKey receives the section's last key line (the header itself when it
// has none). A file path may contain "=", which the line's first "=" would
// cut off; such a name also matches a line that starts with the whole name
// and an "=", so that its entry is found again rather than added once more
// on every write.
TKeyMatch FindKey(const TProfile& p, int64_t Header, const std::string& Ident, size_t& LastKey) {
  LastKey = size_t(Header);
  TKeyMatch match;
  const bool nameHasEquals = Ident.find('=') != std::string::npos;
  for (size_t i = size_t(Header) + 1; i < p.Lines.size(); ++i) {
    const TLine& l = p.Lines[i];
    if (l.Kind == TLine::lkSection) break;
    if (l.Kind != TLine::lkKey) continue;
    LastKey = i;
    if (match.Line >= 0) continue;
    if (SameName(l.Name, Ident)) {
      match = {int64_t(i), l.Name, l.HasValue, l.Value};
    } else if (nameHasEquals && l.HasValue) {
      const std::string t = Trim(l.Text);
      if (t.size() <= Ident.size() || !SameName(t.substr(0, Ident.size()), Ident)) continue;
      const std::string rest = TrimLeft(t.substr(Ident.size()));
      if (rest.empty() || rest[0] != '=') continue;
      match = {int64_t(i), t.substr(0, Ident.size()), true, TrimLeft(rest.substr(1))};
    }
  }
  return match;
}

std::string StripQuotes(const std::string& v) {
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
    return v.substr(1, v.size() - 2);
  return v;
}

constexpr size_t MaxValueChars = 2047;  // what a 2048-byte buffer holds

std::string Limit(std::string s) {
  if (s.size() > MaxValueChars) s.resize(MaxValueChars);
  return s;
}

[[noreturn]] void WriteFailed(const std::string& FileName) {
  throw EIniFileException("Unable to write to " + FileName);
}

// The process's file-creation mask, read without changing it (umask() would
// briefly change it for every thread).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 022;
}

// Writes Data to a temporary file beside Target and renames it over Target,
// so that readers see either the old file or the new one, never a part.
// Returns false on any failure, with the temporary file removed and Target
// untouched. Old is the replaced file's status (nullptr for a new file).
bool ReplaceFile(const std::string& Target, const std::string& Data, const struct stat* Old) {
  const std::string dir = ExtractFileDir(Target).empty() ? "." : ExtractFileDir(Target);
  std::string tmpl = dir;
  if (tmpl.back() != '/') tmpl += '/';
  tmpl += "." + ExtractFileName(Target) + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;

  bool ok = true;
  const char* p = Data.data();
  size_t left = Data.size();
  while (ok && left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) {
      p += n;
      left -= size_t(n);
    }
  }
  if (ok && Old) {
    if (fchown(fd, Old->st_uid, Old->st_gid) != 0) {
      // Only a privileged user may give a file away; the owner stays ours.
    }
    ok = fchmod(fd, Old->st_mode & 07777) == 0;
  } else if (ok) {
    ok = fchmod(fd, 0666 & ~CurrentUmask()) == 0;
  }
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(name.data(), Target.c_str()) == 0;
  if (!ok) {
    unlink(name.data());
    return false;
  }
  // Make the rename itself durable.
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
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

std::string IniReadString(const std::string& Data, const std::string& Section,
                          const std::string& Ident, const std::string& Default) {
  std::string def = Sanitize(Default);
  while (!def.empty() && def.back() == ' ') def.pop_back();
  def = Limit(StripQuotes(def));

  const std::string section = Trim(Sanitize(Section));
  const std::string ident = Trim(Sanitize(Ident));
  if (ident.empty()) return def;
  const TProfile p = ParseProfile(Data);
  const int64_t header = FindSection(p, section);
  if (header < 0) return def;
  size_t lastKey;
  const TKeyMatch key = FindKey(p, header, ident, lastKey);
  if (key.Line < 0 || !key.HasValue) return def;
  return Limit(StripQuotes(key.Value));
}

bool IniWriteString(std::string& Data, const std::string& Section, const std::string& Ident,
                    const std::string& Value) {
  const std::string section = Trim(Sanitize(Section));
  const std::string ident = Trim(Sanitize(Ident));
  const std::string value = TrimLeft(Sanitize(Value));
  TProfile p = ParseProfile(Data);

  const std::string keyLine = ident + "=" + value;
  // New lines get CR LF; a last line without a line end gets one first.
  auto insertAt = [&p](size_t Index, const std::string& Text) {
    if (Index > 0 && p.Lines[Index - 1].End.empty()) p.Lines[Index - 1].End = "\r\n";
    p.Lines.insert(p.Lines.begin() + int64_t(Index), ParseLine(Text, "\r\n"));
  };

  const int64_t header = FindSection(p, section);
  if (header < 0) {
    insertAt(p.Lines.size(), "[" + section + "]");
    insertAt(p.Lines.size(), keyLine);
  } else {
    size_t lastKey;
    const TKeyMatch key = FindKey(p, header, ident, lastKey);
    if (key.Line >= 0) {
      if (key.HasValue && key.Value == Trim(value)) return false;
      TLine& line = p.Lines[size_t(key.Line)];
      line = ParseLine(key.Spelling + "=" + value, line.End);
    } else {
      insertAt(lastKey + 1, keyLine);
    }
  }

  Data = p.Bom;
  for (const TLine& l : p.Lines) Data += l.Text + l.End;
  return true;
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const {
  const auto data = ReadFileBytes(FFileName);
  return IniReadString(data ? *data : std::string(), Section, Ident, Default);
}

int32_t TIniFile::ReadInteger(const std::string& Section, const std::string& Ident,
                              int32_t Default) const {
  return StrToIntDef(ReadString(Section, Ident, ""), Default);
}

bool TIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident,
                           const std::string& Value) {
  // A link to the settings file stays a link: the file it points to is the
  // one replaced.
  std::string target = FFileName;
  struct stat lst;
  if (lstat(FFileName.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char* real = realpath(FFileName.c_str(), nullptr);
    if (!real) WriteFailed(FFileName);
    target = real;
    std::free(real);
  }

  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) WriteFailed(FFileName);
  // A file without write permission is read-only on purpose; it is not
  // replaced behind the user's back, not even by a privileged user.
  if (exists && ((st.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0))
    WriteFailed(FFileName);

  std::string data;
  if (exists) {
    auto old = ReadFileBytes(target);
    if (!old) WriteFailed(FFileName);
    data = std::move(*old);
  }
  if (!IniWriteString(data, Section, Ident, Value)) return;
  if (!ReplaceFile(target, data, exists ? &st : nullptr)) WriteFailed(FFileName);
}

void TIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value) {
  WriteString(Section, Ident, std::to_string(Value));
}

void TIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}
