#include "platform/encoding/LineBreaks.h"

#include <unicode/ubrk.h>
#include <unicode/uscript.h>
#include <unicode/utext.h>

bool IsSpacelessScriptChar(char32_t Ch) {
  // The blocks of CJK punctuation and of full-width forms carry no script
  // of their own, yet they sit between ideographs and break like them.
  if ((Ch >= 0x3000 && Ch <= 0x303F) || (Ch >= 0xFF00 && Ch <= 0xFFEF)) return true;
  UErrorCode err = U_ZERO_ERROR;
  switch (uscript_getScript(UChar32(Ch), &err)) {
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_BOPOMOFO:
    case USCRIPT_YI:
    case USCRIPT_THAI:
    case USCRIPT_LAO:
    case USCRIPT_KHMER:
    case USCRIPT_MYANMAR:
      return U_SUCCESS(err);
    default:
      return false;
  }
}

struct TLineBreaker::TState {
  UBreakIterator* Iterator = nullptr;
  ~TState() {
    if (Iterator != nullptr) ubrk_close(Iterator);
  }
};

TLineBreaker::TLineBreaker() : FState(std::make_unique<TState>()) {
  UErrorCode err = U_ZERO_ERROR;
  // The root locale: the text's language is not known, and the rules that
  // matter here (CJK punctuation, dictionary scripts) are the same in all.
  FState->Iterator = ubrk_open(UBRK_LINE, "", nullptr, 0, &err);
  if (U_FAILURE(err)) FState->Iterator = nullptr;
}

TLineBreaker::~TLineBreaker() = default;

std::vector<uint32_t> TLineBreaker::Breaks(std::string_view Text) {
  std::vector<uint32_t> result;
  if (FState->Iterator == nullptr || Text.empty()) return result;
  UErrorCode err = U_ZERO_ERROR;
  UText* text = utext_openUTF8(nullptr, Text.data(), int64_t(Text.size()), &err);
  if (U_FAILURE(err)) return result;
  ubrk_setUText(FState->Iterator, text, &err);
  if (U_SUCCESS(err)) {
    // With UTF-8 text the iterator's offsets are byte offsets.
    for (int32_t b = ubrk_following(FState->Iterator, 0); b != UBRK_DONE;
         b = ubrk_next(FState->Iterator)) {
      if (uint32_t(b) >= Text.size()) break;
      result.push_back(uint32_t(b));
    }
  }
  utext_close(text);
  return result;
}
