#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "books/Archive.h"
#include "books/BookFile.h"
#include "books/Markup.h"

// What reading one book file shares among the readers of its formats: the
// file's name for the messages, the one budget for all it unpacks and
// produces, and the progress reported to whoever waits for it.
class TBookJob {
 public:
  TBookJob(const std::string& FileName, size_t Size, TReadProgress* Progress);

  const std::string& Name() const { return FName; }
  TUnpackBudget& Budget() { return FBudget; }
  // Done of Total parts are read; raises EBookCancelled once cancelled.
  void Report(uint64_t Done, uint64_t Total);
  void CheckCancelled() const;
  const TReadProgress* Progress() const { return FProgress; }

  // A sink for the text of Markup bytes of markup: a text is at most four
  // times its markup and a MiB, and never more than the budget has left.
  TTextSink NewSink(size_t Markup) const;
  // The finished text of a sink as a book's: refused when the sink went over
  // its limit, the reader was cancelled or no text came out of it.
  TBookText FinishBook(TTextSink& Sink, const char* Format);

  // The sentences the user sees.
  [[noreturn]] void RaiseNotReadable(const char* LooksLike) const;
  [[noreturn]] void RaiseDamaged(const char* Format, const char* Why) const;
  [[noreturn]] void RaiseTooLarge() const;
  // "<name> <Rest>".
  [[noreturn]] void Raise(const std::string& Rest) const;

 private:
  std::string FName;
  TUnpackBudget FBudget;
  TReadProgress* FProgress;
};

// The book's text as UTF-8 in any case, with "?" for each broken sequence.
std::string ValidUtf8(std::string Text);
