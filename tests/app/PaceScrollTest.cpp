#include <cstdint>
#include <vector>

#include "app/AppFixture.h"
#include "app/Pace.h"
#include "platform/settings/IniFile.h"

namespace {

// Where the head stands after a tick, and what the window shows of the
// line then.
struct THeadState {
  int32_t X = -1;
  uint64_t Picture = 0;
  bool operator==(const THeadState&) const = default;
};

uint64_t Checksum(const TShownPixels& P) {
  uint64_t h = 1469598103934665603ull;
  for (TColor c : P.Bits) h = (h ^ c) * 1099511628211ull;
  return h;
}

class TPaceScrollTest : public TAppTest {
 protected:
  THeadState HeadState() {
    THeadState s;
    Form->GetHeadX(s.X);
    s.Picture = Checksum(ShownLine());
    return s;
  }
  // The head's state after each tick, from where it stands to the text's end.
  std::vector<THeadState> ScrollToTheEnd() {
    std::vector<THeadState> states;
    Form->SetPaused(false);
    while (states.size() < 20000 && Tick()) states.push_back(HeadState());
    return states;
  }
  // Where the head stops at the end of a text that ends after Pos.
  int32_t EndX(const std::string& Text, int32_t Pos) {
    Form->SetSlowAtSentenceEnds(false);
    Form->SetReadingText(Text.substr(0, size_t(Pos)), 1);
    Form->SetPaused(false);
    while (Tick()) {
    }
    int32_t x = -1;
    Form->GetHeadX(x);
    return x;
  }
  // The ticks the line stands still from here to the text's end.
  int64_t StillTicks() {
    Form->SetPaused(false);
    int64_t still = 0;
    int32_t before = -1;
    Form->GetHeadX(before);
    while (Tick()) {
      int32_t x = -1;
      Form->GetHeadX(x);
      still += x == before;
      before = x;
    }
    return still;
  }
};

// After a line and more of words, "Aa bb." ends a sentence and "dd" its
// paragraph at the line break.
std::string Filler() {
  std::string s;
  for (int i = 0; i < 100; ++i) s += "word ";
  return s;
}
const std::string Lead = Filler();
const std::string Text = Lead + "Aa bb. Cc dd\nEe ff " + Filler();
const int32_t SentenceEnd = int32_t(Lead.size()) + 6;
const int32_t ParagraphEnd = int32_t(Lead.size()) + 13;

}  // namespace

// On, the head stops right after the sentence's last character and stands
// for a word's time there, twice that at a paragraph's end, and goes on at
// the set speed; off (the default), it never stands still before the end.
TEST_F(TPaceScrollTest, TheHeadDwellsAfterASentenceAndLongerAtAParagraphsEnd) {
  TCorvennaForm& f = Start();
  EXPECT_FALSE(f.SlowAtSentenceEnds());
  f.SetReadingText(Text, 1);
  const std::vector<THeadState> off = ScrollToTheEnd();
  ASSERT_FALSE(off.empty());
  for (size_t i = 1; i + 1 < off.size(); ++i) EXPECT_NE(off[i].X, off[i - 1].X) << i;

  f.SetSlowAtSentenceEnds(true);
  f.GoToPosition(1);
  const TTextSample sample = f.TextSample();
  const int32_t sentence = DwellTicks(pkSentence, sample.Pixels, sample.Words);
  const int32_t paragraph = DwellTicks(pkParagraph, sample.Pixels, sample.Words);
  ASSERT_GE(sentence, 2);
  ASSERT_GE(paragraph, sentence * 2 - 1);
  const std::vector<THeadState> on = ScrollToTheEnd();
  // Each stop may leave a tick's last columns for the next tick.
  EXPECT_GE(on.size(), off.size() + size_t(sentence + paragraph));
  EXPECT_LE(on.size(), off.size() + size_t(sentence + paragraph) + 2);

  // The line stands still twice: after the sentence, and longer after the
  // paragraph.
  std::vector<size_t> stops;
  for (size_t t = 0; t + 1 < on.size(); ++t)
    if (on[t + 1] == on[t] && (t == 0 || !(on[t] == on[t - 1]))) stops.push_back(t);
  ASSERT_EQ(stops.size(), 2u);
  const std::pair<int32_t, int32_t> ends[] = {{SentenceEnd, sentence}, {ParagraphEnd, paragraph}};
  for (size_t i = 0; i < 2; ++i) {
    const auto [end, dwell] = ends[i];
    const size_t t = stops[i];
    for (int32_t k = 1; k <= dwell; ++k) EXPECT_EQ(on[t + size_t(k)], on[t]) << end << " +" << k;
    // Then on, three columns a tick.
    ASSERT_LT(t + size_t(dwell) + 1, on.size());
    const THeadState& next = on[t + size_t(dwell) + 1];
    EXPECT_NE(next.X, on[t].X) << end;
    EXPECT_NE(next.Picture, on[t].Picture) << end;
    // It stops where the line of a text that ends right there would end:
    // every column of the end's character shown, and none after it.
    EXPECT_EQ(on[t].X, EndX(Text, end)) << end;
  }
  // The text still ends read whole.
  EXPECT_EQ(on.back(), off.back());
  f.SetSlowAtSentenceEnds(true);
  f.SetReadingText(Text, 1);
  ScrollToTheEnd();
  EXPECT_EQ(f.ReadPercent(), 100);
}

// The time left counts the dwells still to come, and the one the head is in.
TEST_F(TPaceScrollTest, TheTimeLeftCountsTheDwells) {
  TCorvennaForm& f = Start();
  std::string text;
  for (int i = 0; i < 600; ++i) text += "Aa bb cc. Dd ee ff.\n";
  f.SetReadingText(text, 1);
  const int64_t plain = f.SecondsLeft();
  ASSERT_GT(plain, 0);
  f.SetSlowAtSentenceEnds(true);
  const double tick = TCorvennaForm::TickInterval(f.PixelsPerMinute()) / 1000.0;
  // The line stands still for every dwell still to come, and nowhere else
  // (the last paragraph's end is past the last word, where nothing waits).
  const int64_t seconds = f.SecondsLeft();
  EXPECT_NE(f.StatusText().find(FormatTimeLeft(seconds)), std::string::npos);
  const int64_t all = StillTicks();
  EXPECT_GT(all, 600 * 3 * 2);
  EXPECT_NEAR(double(seconds), double(plain) + double(all) * tick, 1.0);

  // Halfway, about half of them are left.
  f.GoToPosition(int32_t(text.size() / 2) + 1);
  f.SetSlowAtSentenceEnds(false);
  const int64_t plainHalf = f.SecondsLeft();
  f.SetSlowAtSentenceEnds(true);
  const int64_t secondsHalf = f.SecondsLeft();
  const int64_t half = StillTicks();
  EXPECT_NEAR(double(half), all / 2.0, all * 0.02);
  EXPECT_NEAR(double(secondsHalf), double(plainHalf) + double(half) * tick, 1.0);

  // In a dwell, its ticks still to come count; each one spent counts off.
  f.GoToPosition(1);
  f.SetPaused(false);
  THeadState last = HeadState();
  int64_t lastSeconds = f.SecondsLeft();
  for (int i = 0; i < 1000 && Tick(); ++i) {
    const THeadState now = HeadState();
    if (now == last) break;
    last = now;
    lastSeconds = f.SecondsLeft();
  }
  // The head stopped on the tick before: one of the dwell's ticks is spent.
  ASSERT_EQ(HeadState(), last);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Tick());
  EXPECT_EQ(HeadState(), last);
  EXPECT_NEAR(double(f.SecondsLeft()), double(lastSeconds) - 4 * tick, 1.0);
}

// The option is kept in the settings file; files without it read as off.
TEST_F(TAppTest, SlowingDownIsKeptAndOlderFilesReadAsOff) {
  WriteFile("pelvance.ini", "[MAIN]\r\nSpeed=300\r\n");
  TCorvennaForm& f = Start();
  EXPECT_FALSE(f.SlowAtSentenceEnds());
  Host->OnShowModal = [](TForm& Dialog) {
    auto& d = static_cast<TPrefForm&>(Dialog);
    EXPECT_FALSE(d.PaceCheck.Checked);
    d.PaceCheck.Checked = true;
    return mrOk;
  };
  f.Preferences1Click(nullptr);
  EXPECT_TRUE(f.SlowAtSentenceEnds());
  Stop();
  EXPECT_EQ(TIniFile(IniPath()).ReadString("MAIN", "SlowAtSentenceEnds", ""), "1");
  EXPECT_TRUE(Start().SlowAtSentenceEnds());
  Host->OnShowModal = [](TForm& Dialog) {
    auto& d = static_cast<TPrefForm&>(Dialog);
    EXPECT_TRUE(d.PaceCheck.Checked);
    d.PaceCheck.Checked = false;
    return mrOk;
  };
  Form->Preferences1Click(nullptr);
  Stop();
  EXPECT_EQ(TIniFile(IniPath()).ReadString("MAIN", "SlowAtSentenceEnds", ""), "0");
}
