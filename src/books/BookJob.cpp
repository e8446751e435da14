#include "books/BookJob.h"

#include <algorithm>

#include "platform/encoding/Nls.h"
#include "platform/os/Paths.h"

TBookJob::TBookJob(const std::string& FileName, size_t Size, TReadProgress* Progress)
    : FName(ExtractFileName(FileName)), FBudget(Size), FProgress(Progress) {}

void TBookJob::Report(uint64_t Done, uint64_t Total) {
  if (FProgress == nullptr) return;
  FProgress->Report(Done, Total);
  CheckCancelled();
}

void TBookJob::CheckCancelled() const {
  if (FProgress != nullptr && FProgress->Cancelled())
    throw EBookCancelled("Opening " + FName + " was cancelled");
}

TTextSink TBookJob::NewSink(size_t Markup) const {
  constexpr size_t mib = size_t(1) << 20;
  const size_t ratio = Markup > (FBudget.Limit() - mib) / 4 ? FBudget.Limit() : Markup * 4 + mib;
  TTextSink sink(std::min(ratio, FBudget.Left()));
  sink.SetProgress(FProgress);
  return sink;
}

TBookText TBookJob::FinishBook(TTextSink& Sink, const char* Format) {
  CheckCancelled();
  if (Sink.Exceeded() && (FBudget.Exceeded() || Sink.Limit() >= FBudget.Left())) RaiseTooLarge();
  if (Sink.Exceeded())
    Raise("would make far more text than a book of its size holds; Pelvance stopped reading it");
  if (Sink.Text().empty()) RaiseDamaged(Format, "no text could be read from it");
  TBookText book;
  book.Content = bcBook;
  book.Chapters = Sink.TakeChapters();
  book.Text = ValidUtf8(Sink.TakeText());
  FBudget.Take(book.Text.size());
  return book;
}

void TBookJob::RaiseNotReadable(const char* LooksLike) const {
  throw EBookError(FName + " is not a text or book file that Pelvance can read (it looks like " +
                   LooksLike + ")");
}

void TBookJob::RaiseDamaged(const char* Format, const char* Why) const {
  throw EBookError(FName + " is a damaged " + Format + " file that Pelvance cannot read (" + Why +
                   ")");
}

void TBookJob::RaiseTooLarge() const {
  if (FBudget.HitAbsoluteLimit())
    throw EBookError(FName + " unpacks to more than 1 GiB, more than Pelvance reads of one book");
  throw EBookError(FName + " unpacks to more than 200 times its own size, which no book does; " +
                   "Pelvance stopped reading it");
}

void TBookJob::Raise(const std::string& Rest) const {
  throw EBookError(FName + " " + Rest);
}

std::string ValidUtf8(std::string Text) {
  if (IsValidUtf8(Text.data(), Text.size())) return Text;
  std::string out;
  out.reserve(Text.size());
  size_t i = 0;
  while (i < Text.size()) {
    const auto c = uint8_t(Text[i]);
    const size_t n = c < 0x80             ? 1
                     : (c & 0xE0) == 0xC0 ? 2
                     : (c & 0xF0) == 0xE0 ? 3
                     : (c & 0xF8) == 0xF0 ? 4
                                          : 0;
    if (n > 0 && i + n <= Text.size() && IsValidUtf8(Text.data() + i, n)) {
      out.append(Text, i, n);
      i += n;
    } else {
      out += '?';
      ++i;
    }
  }
  return out;
}
