#include "app/OpenText.h"

#include <utility>

#include "text/OneLineText.h"

TOpenText::TOpenText() : FText(std::make_unique<TOneLineText>()) {}

TOpenText::~TOpenText() = default;

TDecodedText TOpenText::Read(const std::string& FileName, const TDecodeRequest& Request,
                             TReadProgress* Progress) {
  return LoadTextFile(FileName, Request, Progress);
}

void TOpenText::SetText(std::string Text, TCodePage CodePage, bool JoinLines) {
  FTextCodePage = CodePage;
  FReading = TReading{};
  FText->SetText(std::move(Text), JoinLines);
  FTextFile.clear();
  FChapters.clear();
}

void TOpenText::SetFile(const std::string& FileName, const TReading& Reading,
                        std::vector<TChapter> Chapters) {
  FTextFile = FileName;
  FReading = Reading;
  FChapters = std::move(Chapters);
}

void TOpenText::ForgetFile() {
  FTextFile.clear();
  FReading = TReading{};
  FChapters.clear();
}

std::string TOpenText::Encoding() const {
  return FTextFile.empty() ? std::string() : ReadingName(FReading);
}

TRereadText TOpenText::Reread(const TDecodeRequest& Request, int32_t Pos) const {
  const TTextPlace place = PlaceInLine(FText->Line(), Pos);
  TReading before = FReading;
  before.CodePage = FTextCodePage;
  // One read of the file gives both the new text and the bytes the place
  // is carried through.
  const TTextSource source = ReadTextSource(FTextFile);
  TRereadText result{DecodeTextSource(source, Request), place};
  const TReading& after = result.Content.Reading;
  // Another reading gives other characters: the place goes through the
  // byte of the file it came from.
  if (after != before)
    result.Place = PlaceAtSourceOffset(
        source.Bytes, after, SourceOffsetOfPlace(source.Bytes, before, place), place.AtSeparator);
  return result;
}

TRereadText TOpenText::Reconvert(
    const std::function<TCodePage(const std::string& Utf8)>& CodePageFor, int32_t Pos) const {
  // Pasted text exists only as the line: it goes through Unicode, and the
  // place is carried through that.
  const TTextPlace place = PlaceInLine(FText->Line(), Pos);
  const std::string utf8 = AnsiToUtf8(FText->Line(), FTextCodePage);
  const TCodePage codePage = CodePageFor(utf8);
  const int64_t offset = SourceOffsetOfPlace(utf8, TReading{bfUtf8, 0, FTextCodePage}, place);
  TRereadText result;
  result.Content.Reading = TReading{bfUtf8, 0, codePage};
  result.Place = PlaceAtSourceOffset(utf8, result.Content.Reading, offset, place.AtSeparator);
  result.Content.Text = Utf8ToCodePage(utf8, codePage);
  return result;
}
