/*
 * Reads files whole as bytes and turns a UTF-8 word list into code-page words for the hyphenation
 * tests.
 */
#include "HyphenTestUtil.h"

#include <fstream>
#include <sstream>

#include "platform/encoding/Nls.h"

namespace HyphenTest {

std::string ReadFile(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> ReadWords(const std::string& Path, uint32_t CodePage) {
  std::vector<std::string> words;
  std::istringstream in(ReadFile(Path));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::string w = Utf8ToCodePage(line, CodePage);
    // A '?' that only the conversion produced marks a character the code page lacks, so that word
    // is dropped.
    if (w.find('?') != std::string::npos && line.find('?') == std::string::npos) continue;
    words.push_back(w);
  }
  return words;
}

}  // namespace HyphenTest
