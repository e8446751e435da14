#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>

#include "platform/os/Exceptions.h"
#include "support/Paths.h"
#include "text/TextUtils.h"

namespace {

using namespace std::string_literals;

// The search exactly as the plain scan defines it; the real one may skip
// ahead but must always agree with this.
int32_t PlainSearch(const std::string& Pat, const std::string& Text, int32_t S, int32_t L,
                    bool Backward, bool CaseSensitive) {
  const uint8_t* t = SearchTable(CaseSensitive);
  const int32_t len = int32_t(Pat.size());
  if (len == 0) return 0;
  int32_t step = 1;
  if (Backward) {
    step = -1;
    if (S + len - 1 > L) S = L - len + 1;
  }
  while (S <= L - len + 1 && S >= 1) {
    int32_t k = 0;
    while (k < len && t[uint8_t(Pat[k])] == t[uint8_t(Text[S - 1 + k])]) ++k;
    if (k == len) return S;
    S += step;
  }
  return 0;
}

TEST(SearchTextTest, Cases) {
  struct TRow {
    std::string Pattern, Text;
    int32_t Start;
    bool Backward, CaseSensitive;
    int32_t Expected;
  };
  const TRow rows[] = {
      {"ab", "xxAB", 1, false, false, 3},
      {"ab", "xxAB", 1, false, true, 0},
      {"ab", "xxAB", 4, false, false, 0},
      {"ab", "xxAB", 3, false, false, 3},  // the start itself is a candidate
      {"AB", "xxab", 1, false, false, 3},
      {"", "abc", 1, false, false, 0},
      {"abcd", "abc", 1, false, false, 0},
      {"a", "abc", 0, false, false, 0},
      {"a", "abc", -5, true, false, 0},
      // Code page 1251 folding: yo and a, but not the 154/138 pair.
      {"\xB8", "x\xA8", 1, false, false, 2},
      {"\xA8", "x\xB8", 1, false, false, 2},
      {"\xE0\xFF", "..\xC0\xDF", 1, false, false, 3},
      {"\xE0", "\xC0", 1, false, true, 0},
      {"\x9A", "\x8A", 1, false, false, 0},
      {"\x8A", "\x9A", 1, false, false, 0},
      {"\xC0", "\xE0", 1, false, false, 1},
      {"\xA8", "\xA8", 1, false, false, 1},
      // Backward: from beyond the last fitting start, from inside, to 1.
      {"ab", "abxab", 99, true, false, 4},
      {"ab", "abxAB", 3, true, false, 1},
      {"ab", "abxAB", 4, true, true, 1},
      {"ab", "abxab", 1, true, false, 1},
      {"zz", "abxab", 5, true, false, 0},
      {"a\0b"s, "xA\0Bx"s, 1, false, false, 2},
  };
  for (const TRow& r : rows) {
    EXPECT_EQ(SearchText(r.Pattern, r.Text, r.Start, r.Backward, r.CaseSensitive), r.Expected)
        << '"' << r.Pattern << "\" in \"" << r.Text << "\" from " << r.Start
        << (r.Backward ? " backward" : "") << (r.CaseSensitive ? " case" : "");
  }
}

TEST(SearchTextTest, LastBoundsTheMatchAndNeverReadsPastTheText) {
  EXPECT_EQ(SearchTextIn("ab", "abab", 1, 3, false, false), 1);
  EXPECT_EQ(SearchTextIn("ab", "abab", 2, 3, false, false), 0);
  EXPECT_EQ(SearchTextIn("ab", "abab", 9, 3, true, false), 1);
  EXPECT_EQ(SearchTextIn("ab", "abab", 2, 1000, false, false), 3);
  EXPECT_EQ(SearchTextIn("ab", "abab", 1000, 1000, true, false), 3);
}

// Random texts over a small alphabet full of folding pairs, long enough for
// the block-wise filter, against the plain scan at every start.
TEST(SearchTextTest, AgreesWithThePlainScan) {
  std::mt19937 rng(20240601);
  const std::string alphabet = "aAbB\xB8\xA8\xE0\xC0\x9A\x8A\0 "s;
  auto pick = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 300; ++round) {
    std::string text = pick(int(rng() % 70));
    std::string pat = pick(1 + int(rng() % 3));
    int32_t n = int32_t(text.size());
    for (int32_t s = -1; s <= n + 2; ++s)
      for (bool back : {false, true})
        for (bool cs : {false, true})
          ASSERT_EQ(SearchText(pat, text, s, back, cs), PlainSearch(pat, text, s, n, back, cs))
              << "round " << round << " start " << s << " back " << back << " case " << cs;
  }
}

TEST(WithTrailingCharTest, Cases) {
  const std::pair<std::string, std::string> rows[] = {
      {"/usr/dir/", "/usr/dir/"}, {"/usr/dir", "/usr/dir/"}, {"", "/"}, {"/", "/"}};
  for (const auto& [in, out] : rows) EXPECT_EQ(WithTrailingChar(in, '/'), out) << in;
}

TEST(LoadFileTest, ReadsRawBytes) {
  const std::string path = TestPaths::MakeTempDir() + "/raw.txt";
  const std::string bytes = "a\0b\r\n\xFF\x98 end"s;
  std::ofstream(path, std::ios::binary) << bytes;
  EXPECT_EQ(LoadFileToString(path), bytes);

  const std::string empty = TestPaths::MakeTempDir() + "/empty.txt";
  std::ofstream(empty, std::ios::binary).flush();
  EXPECT_EQ(LoadFileToString(empty), "");
}

TEST(LoadFileTest, MissingFileNamesTheFile) {
  const std::string path = TestPaths::MakeTempDir() + "/missing.txt";
  try {
    LoadFileToString(path);
    FAIL() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
}

// 2 GiB cannot be addressed by 32-bit positions, and neither can the
// position after a text of 2^31 - 1 bytes: refused from the size alone (the
// sparse file would read as zeros for seconds otherwise).
TEST(LoadFileTest, RefusesTextsTooLongForPositions) {
  const std::string path = TestPaths::MakeTempDir() + "/huge.txt";
  for (int64_t size : {(int64_t(1) << 31) - 1, int64_t(1) << 31}) {
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    std::string keep = "unchanged";
    try {
      keep = LoadFileToString(path);
      ADD_FAILURE() << "no exception for " << size << " bytes";
    } catch (const EFileStreamError& e) {
      std::string msg = e.what();
      EXPECT_NE(msg.find(path), std::string::npos) << msg;
      EXPECT_NE(msg.find("too large"), std::string::npos) << msg;
    }
    EXPECT_EQ(keep, "unchanged");
  }
  ::unlink(path.c_str());
}

}  // namespace
