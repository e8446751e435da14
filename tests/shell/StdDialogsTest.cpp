#include <gtest/gtest.h>

#include <QStringList>

#include "shell/StdDialogs.h"

namespace {

// The Open dialog shows each filter once as "name (patterns)": the program's
// names come in parentheses of their own, which the dialog does not repeat.
TEST(StdDialogsTest, FilterNamesAreShownWithOnePairOfParentheses) {
  const struct {
    const char* Filter;
    QStringList Shown;
  } rows[] = {
      {"(Text files)|*.txt|(All files)|*.*",
       {QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")}},
      {"(Books and texts)|*.txt;*.epub;*.fb2.zip",
       {QStringLiteral("Books and texts (*.txt *.epub *.fb2.zip)")}},
      {"Texts|*.txt", {QStringLiteral("Texts (*.txt)")}},
      // Parentheses that do not wrap the whole name are part of it.
      {"(a) and (b)|*.a", {QStringLiteral("(a) and (b) (*.a)")}},
  };
  for (const auto& r : rows) EXPECT_EQ(QtNameFilters(r.Filter), r.Shown) << r.Filter;
}

}  // namespace
