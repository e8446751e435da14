// The code page a mostly-ASCII text is read in when its bytes single out
// none: the language group its common words belong to.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/encoding/LanguageGuess.h"
#include "platform/encoding/Nls.h"
#include "support/Paths.h"

namespace {

// Reads the whole data file as raw bytes. A missing file gives an empty string, and the loop's
// check reports that under the language's name.
std::string Paragraph(const std::string& Language) {
  std::ifstream in(TestPaths::DataDir() + "/detect/" + Language + ".txt", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LanguageGuess, CommonWordsPickTheirLanguagesCodePage) {
  // Each paragraph is stored as UTF-8 and converted into the expected code page, so the guesser
  // sees what a file saved in that page would hold. Western languages share 1252, central European
  // ones 1250 and Baltic ones 1257.
  const std::pair<const char*, TCodePage> cases[] = {
      {"en", 1252}, {"nl", 1252}, {"de", 1252}, {"fr", 1252}, {"da", 1252},
      {"sv", 1252}, {"pl", 1250}, {"cs", 1250}, {"hu", 1250}, {"hr", 1250},
      {"sl", 1250}, {"ro", 1250}, {"lt", 1257}, {"lv", 1257},
  };
  for (const auto& [language, codePage] : cases) {
    const std::string utf8 = Paragraph(language);
    ASSERT_FALSE(utf8.empty()) << language;
    const std::string bytes = Utf8ToCodePage(utf8, codePage);
    EXPECT_EQ(GuessCodePageFromWords(bytes.data(), bytes.size()), codePage) << language;
  }
  // Turkish is given inline and encoded in 1254. The unsigned literal matches the type
  // GuessCodePageFromWords returns.
  const std::string turkish = Utf8ToCodePage(
      "Bir varmış bir yokmuş, evvel zaman içinde, kalbur saman içinde, bir köyde yaşlı bir "
      "kadın varmış. Her sabah erkenden kalkar ve bahçesine gidermiş. Bu kadın çok "
      "çalışkanmış ama bir o kadar da yalnızmış, çünkü çocukları şehre gitmiş ve bir daha "
      "dönmemişler. Sonra bir gün kapısı çalınmış ve en küçük oğlu gelmiş.",
      1254);
  EXPECT_EQ(GuessCodePageFromWords(turkish.data(), turkish.size()), 1254u);
}

TEST(LanguageGuess, NoGuessWithoutEnoughAsciiWords) {
  // A Cyrillic paragraph in 1251 offers almost no ASCII words, so the expected answer is 0,
  // meaning no guess.
  const std::string russian = Utf8ToCodePage(Paragraph("ru"), 1251);
  EXPECT_EQ(GuessCodePageFromWords(russian.data(), russian.size()), 0u);
  // Three words, 17 bytes, are too few to pick any group.
  EXPECT_EQ(GuessCodePageFromWords("Hello, the world.", 17), 0u);
  EXPECT_EQ(GuessCodePageFromWords("", 0), 0u);
  // Half the sentences in each of two groups: neither leads clearly.
  const std::string mixed = "the and of to is that it was for with w z na nie to do jest jak po co";
  // Ten common words from each group give a tie, and a tie also yields 0 rather than either page.
  EXPECT_EQ(GuessCodePageFromWords(mixed.data(), mixed.size()), 0u);
}

}  // namespace
