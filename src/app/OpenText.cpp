#include "app/OpenText.h"

#include <utility>

#include "platform/encoding/Bidi.h"
#include "text/OneLineText.h"
#include "text/WideLine.h"

TOpenText::TOpenText() : FText(std::make_unique<TOneLineText>()) {}

TOpenText::~TOpenText() = default;

TDecodedText TOpenText::Read(const std::string& FileName, const TDecodeRequest& Request,
                             TReadProgress* Progress) {
  return LoadTextFile(FileName, Request, Progress);
}

void TOpenText::SetText(std::string Text, TCodePage CodePage, bool JoinLines, bool Wide) {
  FTextCodePage = CodePage;
  FReading = TReading{};
  if (Wide)
    FText->SetWideText(std::move(Text), CodePage, JoinLines);
  else
    FText->SetText(std::move(Text), JoinLines);
  FDirection = FText->Wide() ? DetectDirection(std::string_view(FText->WideLine().Text()))
                             : DetectDirection(FText->Line(), CodePage);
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
  const TTextPlace place = PlaceInText(*FText, Pos);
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

TRereadText TOpenText::Reconvert(const TDecodeRequest& Request, int32_t Pos) const {
  // Pasted text exists only as the line: it goes through Unicode, and the
  // place is carried through that.
  const TTextPlace place = PlaceInText(*FText, Pos);
  std::string utf8 =
      FText->Wide() ? FText->WideLine().Text() : AnsiToUtf8(FText->Line(), FTextCodePage);
  const int64_t offset = SourceOffsetOfPlace(utf8, TReading{bfUtf8, 0, FTextCodePage}, place);
  TDecodeRequest request = Request;
  request.Encoding = TEncodingChoice{TEncodingChoice::ecUtf8, 0};
  TRereadText result;
  result.Content = DecodeText(utf8, request);
  result.Place = PlaceAtSourceOffset(utf8, result.Content.Reading, offset, place.AtSeparator);
  return result;
}
