#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/encoding/Nls.h"
#include "platform/encoding/TextDirection.h"
#include "text/Chapters.h"
#include "text/TextFile.h"
#include "text/TextPlace.h"

class TOneLineText;

// A text read anew, and where the place that was being read now is in it.
struct TRereadText {
  TDecodedText Content;
  TTextPlace Place;
};

// The text being read: the one-line text, the file it came from (none for
// pasted text), the code page it is in and what the file's bytes were read
// as. It owns how a text is read again (another encoding, another script,
// joined lines or not) so that the reading keeps its place.
class TOpenText {
 public:
  TOpenText();
  ~TOpenText();
  TOpenText(const TOpenText&) = delete;
  TOpenText& operator=(const TOpenText&) = delete;

  TOneLineText& Text() const { return *FText; }
  // Full path of the file whose text this is; empty for pasted text or none.
  const std::string& File() const { return FTextFile; }
  // The installed text's code page; 0 before any.
  TCodePage CodePage() const { return FTextCodePage; }
  // What the file was read as ("UTF-8", "windows-1251"); empty for pasted
  // text and no text.
  std::string Encoding() const;
  // The direction the installed text's own characters give it, found as it
  // was installed.
  TTextDirection Direction() const { return FDirection; }

  // Reads a file as Request asks, to be installed; Progress, when given,
  // follows a book's reading and can cancel it.
  static TDecodedText Read(const std::string& FileName, const TDecodeRequest& Request,
                           TReadProgress* Progress = nullptr);
  // Installs Text (8-bit, in CodePage; UTF-8 when Wide, CodePage being the
  // one that fits it) as the line, as the text of no file.
  void SetText(std::string Text, TCodePage CodePage, bool JoinLines, bool Wide = false);
  // The installed text is FileName's, read as Reading, with the chapters
  // its book's contents name.
  void SetFile(const std::string& FileName, const TReading& Reading,
               std::vector<TChapter> Chapters = {});
  // The book's chapters; none for a text without contents and pasted text.
  const std::vector<TChapter>& Chapters() const { return FChapters; }
  // The installed text is no file's: its place is kept for none.
  void ForgetFile();

  // Reads the open file once more as Request asks; Pos, the reading
  // position in the line now, goes to the same character of the file.
  TRereadText Reread(const TDecodeRequest& Request, int32_t Pos) const;
  // The open text (pasted, with no file to read again) through Unicode,
  // decoded as Request asks a UTF-8 text to be, with the place of Pos.
  TRereadText Reconvert(const TDecodeRequest& Request, int32_t Pos) const;

 private:
  std::unique_ptr<TOneLineText> FText;
  std::string FTextFile;
  TCodePage FTextCodePage = 0;
  TReading FReading;  // how the file's bytes were read
  TTextDirection FDirection = tdLeftToRight;
  std::vector<TChapter> FChapters;
};
