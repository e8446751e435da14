// East Asian multi-byte texts read into UTF-8, and where lines may break in
// scripts written without spaces.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/encoding/CharInfo.h"
#include "platform/encoding/LineBreaks.h"
#include "platform/encoding/MultiByte.h"

namespace {

// UTF-8 into a legacy encoding through ICU's own converter, as a text
// editor of that language would have saved it.
std::string Encode(const std::string& Utf8, const char* Converter) {
  UErrorCode err = U_ZERO_ERROR;
  // The buffer is twice the UTF-8 size plus 16. CJK characters take three bytes in UTF-8 and at
  // most four in GB18030, so any sample text fits.
  std::vector<char> out(Utf8.size() * 2 + 16);
  // ICU's ucnv_convert takes the target converter first and the source second, and returns the
  // bytes written.
  const int32_t n = ucnv_convert(Converter, "UTF-8", out.data(), int32_t(out.size()), Utf8.data(),
                                 int32_t(Utf8.size()), &err);
  EXPECT_TRUE(U_SUCCESS(err)) << Converter;
  return std::string(out.data(), size_t(n));
}

// Pairs the encoding under test with the ICU converter name that produces its bytes and the UTF-8
// text expected back.
struct TSample {
  TMultiByteEncoding Encoding;
  const char* Converter;
  std::string Text;
};

// Built once on first call and shared by the tests.
const std::vector<TSample>& Samples() {
  static const std::vector<TSample> samples = {
      {meShiftJis, "Shift_JIS",
       "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
       "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。"},
      {meEucJp, "EUC-JP",
       "国境の長いトンネルを抜けると雪国であった。夜の底が白くなった。"
       "信号所に汽車が止まった。向側の座席から娘が立って来て、島村の前のガラス窓を落した。"},
      {meGb18030, "GB18030",
       "我家的后园有两株树，一株是枣树，还有一株也是枣树。这上面的夜的天空，奇怪而高，"
       "我生平没有见过这样奇怪而高的天空。"},
      {meBig5, "Big5",
       "我家的後園有兩株樹，一株是棗樹，還有一株也是棗樹。這上面的夜的天空，奇怪而高，"
       "我生平沒有見過這樣奇怪而高的天空。"},
      {meEucKr, "EUC-KR",
       "나는 그 여자를 사랑했다. 그러나 그 사랑은 오래 가지 못했다. 봄이 오면 산에 들에 "
       "진달래가 피고, 우리는 그 길을 함께 걸었다."},
  };
  return samples;
}

TEST(MultiByte, RealTextsReadBackAsTheyWereWritten) {
  for (const TSample& s : Samples()) {
    const std::string bytes = Encode(s.Text, s.Converter);
    // Guards against a decoder that merely passes bytes through: the encoded form must differ from
    // the UTF-8.
    ASSERT_NE(bytes, s.Text);
    EXPECT_EQ(DecodeMultiByte(s.Encoding, bytes.data(), bytes.size()), s.Text) << s.Converter;
    // A book is many times its first page: the texts come through whole
    // across the converter's internal windows too.
    std::string book, expected;
    // 400 copies make a long input for both decoding and detection, which must name the sample's
    // own encoding.
    for (int i = 0; i < 400; ++i) {
      book += bytes;
      expected += s.Text;
    }
    EXPECT_EQ(DecodeMultiByte(s.Encoding, book.data(), book.size()), expected) << s.Converter;
    EXPECT_EQ(DetectMultiByteEncoding(book.data(), book.size()), s.Encoding) << s.Converter;
  }
  // A supplementary character, which GB18030 writes as four bytes, followed by a BMP character.
  const std::string astral = "\xf0\xa0\x80\x8b\xe4\xb8\xad";  // U+2000B, U+4E2D
  const std::string gb = Encode(astral, "GB18030");
  EXPECT_EQ(DecodeMultiByte(meGb18030, gb.data(), gb.size()), astral);
}

TEST(MultiByte, BrokenBytesBecomeQuestionMarks) {
  // A lead byte with nothing after it; a byte no character starts with,
  // before an ASCII letter, which stays.
  EXPECT_EQ(DecodeMultiByte(meShiftJis, "ab\x82", 3), "ab?");
  // A lone EUC-KR lead byte at the end becomes one "?".
  EXPECT_EQ(DecodeMultiByte(meEucKr, "x\xb0", 2), "x?");
  // 0xA0 starts no Shift_JIS character, and the following "x" is kept.
  EXPECT_EQ(DecodeMultiByte(meShiftJis, "\xa0x", 2), "?x");
  EXPECT_EQ(DecodeMultiByte(meBig5, "", 0), "");
}

TEST(MultiByte, NamesAndAliases) {
  // Every listed encoding's own name must find that same encoding again.
  for (TMultiByteEncoding e : MultiByteEncodings())
    EXPECT_EQ(FindMultiByteEncoding(MultiByteEncodingName(e)), e);
  const std::pair<const char*, TMultiByteEncoding> aliases[] = {
      {"SHIFT_JIS", meShiftJis}, {"gb2312", meGb18030}, {"GBK", meGb18030},
      {"BIG5", meBig5},          {"euc-kr", meEucKr},   {"EUC-JP", meEucJp}};
  for (const auto& [name, e] : aliases) EXPECT_EQ(FindMultiByteEncoding(name), e) << name;
  // A name that is not multi-byte, and plain ASCII, both give the zero value.
  EXPECT_FALSE(FindMultiByteEncoding("windows-1252"));
  EXPECT_FALSE(DetectMultiByteEncoding("plain ASCII", 11));
  // High-byte Cyrillic text in 1251, repeated 50 times, so detection has plenty of bytes and must
  // still decline.
  const std::string russian =
      "\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0! \xca\xe0\xea \xe4\xe5\xeb\xe0?";
  std::string page;
  for (int i = 0; i < 50; ++i) page += russian + " ";
  EXPECT_FALSE(DetectMultiByteEncoding(page.data(), page.size())) << "cp1251 is not multi-byte";
}

// The text at each break, as "|"-separated pieces.
std::string Pieces(TLineBreaker& B, const std::string& Text) {
  std::string out;
  size_t from = 0;
  for (uint32_t at : B.Breaks(Text)) {
    out += Text.substr(from, at - from) + "|";
    from = at;
  }
  return out + Text.substr(from);
}

TEST(LineBreaks, ClosingPunctuationAndSmallKanaStayWithTheirWord) {
  TLineBreaker b;
  // Closing punctuation such as 、 and 。 stays on the line of the character before it.
  EXPECT_EQ(Pieces(b, "今日は、いい天気ですね。"), "今|日|は、|い|い|天|気|で|す|ね。");
  // The small kana っ joins the character before it, and the opening bracket 「 joins the character
  // after it.
  EXPECT_EQ(Pieces(b, "ちょっと「待って」"), "ちょっ|と|「待っ|て」");
  EXPECT_EQ(Pieces(b, "我们说：「你好！」"), "我|们|说：|「你|好！」");
  // Thai has no spaces: a dictionary finds the words.
  EXPECT_EQ(Pieces(b, "สวัสดีครับ"), "สวัสดี|ครับ");
  EXPECT_EQ(Pieces(b, "two words"), "two |words");
  EXPECT_TRUE(b.Breaks("").empty());
}

TEST(CharInfo, ScriptsIgnorablesAndSpacelessScripts) {
  const std::pair<char32_t, const char*> scripts[] = {
      {U'a', "Latn"}, {U'中', "Hani"}, {U'か', "Hira"}, {U'カ', "Kana"}, {U'한', "Hang"},
      {U'ა', "Geor"}, {U'Ա', "Armn"},  {U'ሀ', "Ethi"},  {U'1', "Zyyy"},  {U'\u0301', "Zinh"},
  };
  // Digits are the common script Zyyy, and a combining accent takes Zinh.
  for (const auto& [ch, code] : scripts) EXPECT_EQ(ScriptCode(ch), code) << uint32_t(ch);
  // Zero-width space, non-joiner and joiner, a variation selector, the byte-order mark, the word
  // joiner and a supplementary variation selector are all ignorable.
  for (uint32_t ch : {0x200Bu, 0x200Cu, 0x200Du, 0xFE0Fu, 0xFEFFu, 0x2060u, 0xE0100u})
    EXPECT_TRUE(IsDefaultIgnorable(char32_t(ch))) << ch;
  for (char32_t ch : {U'a', U' ', U'中', U'\u0301', U'\u00a0'})
    EXPECT_FALSE(IsDefaultIgnorable(ch)) << uint32_t(ch);
  // Han, kana, full-width punctuation, Thai, Lao, Khmer and Myanmar break without spaces. Hangul,
  // Cyrillic and Georgian use spaces, so they are excluded.
  for (char32_t ch : {U'中', U'か', U'カ', U'。', U'，', U'ก', U'ກ', U'ក', U'က'})
    EXPECT_TRUE(IsSpacelessScriptChar(ch)) << uint32_t(ch);
  for (char32_t ch : {U'a', U'한', U'ж', U'ა', U' ', U'.'})
    EXPECT_FALSE(IsSpacelessScriptChar(ch)) << uint32_t(ch);
}

}  // namespace
