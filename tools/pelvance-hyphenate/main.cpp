// pelvance-hyphenate FILE.tex
//
// Reads words from standard input, one per line, and prints each word, a
// tab and its break positions (1-based, margins of 2 letters), separated by
// single spaces. Lines end at LF; a CR before it is dropped; other bytes are
// taken as they are, in the code page the pattern file names on its first
// line ("% encoding: windows-1251"), else in the user's (from the locale); for
// a file in UTF-8 the words are UTF-8 and positions count characters.
// Exit status 2 when the pattern file cannot be read.

#include <cstdio>
#include <exception>
#include <string>

#include "hyphen/TexHyphens.h"
#include "platform/encoding/Nls.h"
#include "text/Buffers.h"
#include "text/TextUtils.h"

namespace {

void Print(TTexHyphens& Hyphens, std::string& Word, TLongBuffer& Positions, std::string& Out) {
  if (!Word.empty() && Word.back() == '\r') Word.pop_back();
  Positions.Clear();
  int32_t n = Hyphens.Hyphenate(Word, Positions, 2, 2);
  Out.assign(Word);
  Out.push_back('\t');
  for (int32_t i = 0; i < n; ++i) {
    if (i) Out.push_back(' ');
    Out += std::to_string(Positions.Item(i));
  }
  Out.push_back('\n');
  std::fwrite(Out.data(), 1, Out.size(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pelvance-hyphenate FILE.tex < words\n");
    return 2;
  }
  std::string text;
  try {
    text = LoadFileToString(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelvance-hyphenate: %s\n", e.what());
    return 2;
  }
  TTexHyphens hyphens(DecodePatternFile(text, GetACP()));
  if (!hyphens.LoadFromText(text)) {
    std::fprintf(stderr, "pelvance-hyphenate: %s: more than %d letters in the patterns\n", argv[1],
                 int(TPatternAlphabet::MaxLetters));
    return 2;
  }

  TLongBuffer positions;
  std::string word, out;
  char buf[1 << 16];
  size_t got;
  bool pending = false;
  while ((got = std::fread(buf, 1, sizeof buf, stdin)) > 0) {
    for (size_t i = 0; i < got; ++i) {
      if (buf[i] == '\n') {
        Print(hyphens, word, positions, out);
        word.clear();
        pending = false;
      } else {
        word.push_back(buf[i]);
        pending = true;
      }
    }
  }
  // A last line without its line feed is still a word.
  if (pending) Print(hyphens, word, positions, out);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
