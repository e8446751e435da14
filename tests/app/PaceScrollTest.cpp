#include <cstdint>
#include <vector>

#include "app/AppFixture.h"
#include "app/Pace.h"
#include "platform/settings/IniFile.h"

namespace {

// Where the head stands after a tick, and what the line shows then.
struct THeadState {
  int32_t X = -1;
  int32_t Cell = 0;    // the text position of the cell the head is in
  int32_t Remain = 0;  // its columns still hidden
  uint64_t Picture = 0;
  bool operator==(const THeadState&) const = default;
};

uint64_t Checksum(const TBitmap& B) {
  uint64_t h = 1469598103934665603ull;
  for (int32_t y = 0; y < B.Height(); ++y)
    for (int32_t x = 0; x < B.Width(); ++x) h = (h ^ B.ScanLine(y)[x]) * 1099511628211ull;
  return h;
}

THeadState HeadState(TCorvennaForm& F) {
  THeadState s;
  F.GetHeadX(s.X);
  s.Cell = F.Trail()->FItems[F.HeadCell()].TextPos;
  s.Remain = F.HeadRemain();
  s.Picture = Checksum(*F.LineBitmap());
  return s;
}

// The head's state after each tick, from the start of the text to its end.
std::vector<THeadState> ScrollToTheEnd(TCorvennaForm& F) {
  std::vector<THeadState> states;
  F.SetPaused(false);
  for (int i = 0; i < 20000 && !F.Paused(); ++i) {
    F.ScrollStep(3);
    states.push_back(HeadState(F));
  }
  return states;
}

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
TEST_F(TAppTest, TheHeadDwellsAfterASentenceAndLongerAtAParagraphsEnd) {
  TCorvennaForm& f = Start();
  EXPECT_FALSE(f.SlowAtSentenceEnds());
  f.SetReadingText(Text, 1);
  const std::vector<THeadState> off = ScrollToTheEnd(f);
  ASSERT_FALSE(off.empty());
  for (size_t i = 1; i + 1 < off.size(); ++i) EXPECT_NE(off[i].X, off[i - 1].X) << i;

  f.SetSlowAtSentenceEnds(true);
  f.GoToPosition(1);
  const TTextSample sample = f.TextSample();
  const int32_t sentence = DwellTicks(pkSentence, sample.Pixels, sample.Words);
  const int32_t paragraph = DwellTicks(pkParagraph, sample.Pixels, sample.Words);
  ASSERT_GE(sentence, 2);
  ASSERT_GE(paragraph, sentence * 2 - 1);
  const std::vector<THeadState> on = ScrollToTheEnd(f);
  // Each stop may leave a tick's last columns for the next tick.
  EXPECT_GE(on.size(), off.size() + size_t(sentence + paragraph));
  EXPECT_LE(on.size(), off.size() + size_t(sentence + paragraph) + 2);

  for (const auto& [end, dwell] : {std::pair{SentenceEnd, sentence}, {ParagraphEnd, paragraph}}) {
    // The tick that reveals the end's last column stops there: every
    // column of its character is shown, and none after it.
    size_t t = 0;
    auto past = [end](const THeadState& S) {
      return S.Cell > end || (S.Cell == end && S.Remain == 0);
    };
    while (t < on.size() && !past(on[t])) ++t;
    ASSERT_LT(t, on.size());
    EXPECT_EQ(on[t].Cell, end);
    EXPECT_EQ(on[t].Remain, 0) << end;
    for (int32_t k = 1; k <= dwell; ++k) EXPECT_EQ(on[t + size_t(k)], on[t]) << end << " +" << k;
    // Then on, three columns a tick.
    const THeadState& next = on[t + size_t(dwell) + 1];
    EXPECT_NE(next.X, on[t].X) << end;
    EXPECT_NE(next.Picture, on[t].Picture) << end;
  }
  // The text still ends read whole.
  EXPECT_EQ(on.back().Cell, off.back().Cell);
  EXPECT_EQ(on.back().Picture, off.back().Picture);
  EXPECT_EQ(f.ReadPercent(), 100);
}

// The time left counts the dwells still to come, and the one the head is in.
TEST_F(TAppTest, TheTimeLeftCountsTheDwells) {
  TCorvennaForm& f = Start();
  std::string text;
  for (int i = 0; i < 600; ++i) text += "Aa bb cc. Dd ee ff.\n";
  f.SetReadingText(text, 1);
  const int64_t plain = f.SecondsLeft();
  ASSERT_GT(plain, 0);
  f.SetSlowAtSentenceEnds(true);
  const TTextSample sample = f.TextSample();
  const double tick = TCorvennaForm::TickInterval(f.PixelsPerMinute()) / 1000.0;
  // The ticks of the pauses from the head on; the last paragraph's end is
  // past the last word, where nothing waits.
  auto dwellTicks = [&](const THeadState& Head) {
    const int32_t from = Head.Remain > 0 ? Head.Cell : Head.Cell + 1;
    int64_t ticks = 0;
    for (int32_t p = from; p < int32_t(f.Text()->Line().size()); ++p)
      ticks += DwellTicks(PauseAfter(f.Text()->Line(), p), sample.Pixels, sample.Words);
    return ticks;
  };
  const int64_t all = dwellTicks(HeadState(f));
  EXPECT_GT(all, 600 * 3 * 2);
  EXPECT_NEAR(double(f.SecondsLeft()), double(plain) + double(all) * tick, 1.0);
  EXPECT_NE(f.StatusText().find(FormatTimeLeft(f.SecondsLeft())), std::string::npos);

  // Halfway, about half of them are left.
  f.GoToPosition(int32_t(text.size() / 2) + 1);
  f.SetSlowAtSentenceEnds(false);
  const int64_t plainHalf = f.SecondsLeft();
  f.SetSlowAtSentenceEnds(true);
  const int64_t half = dwellTicks(HeadState(f));
  EXPECT_NEAR(double(half), all / 2.0, all * 0.02);
  EXPECT_NEAR(double(f.SecondsLeft()), double(plainHalf) + double(half) * tick, 1.0);

  // In a dwell, its ticks still to come count; each one spent counts off.
  f.SetPaused(false);
  auto atSentenceEnd = [&] {
    const int32_t pos = f.Trail()->FItems[f.HeadCell()].TextPos;
    return f.HeadRemain() == 0 && PauseAfter(f.Text()->Line(), pos) == pkSentence;
  };
  for (int i = 0; i < 1000 && !atSentenceEnd(); ++i) f.ScrollStep(3);
  ASSERT_TRUE(atSentenceEnd());
  const int64_t dwelling = f.SecondsLeft();
  const THeadState stopped = HeadState(f);
  for (int i = 0; i < 4; ++i) f.ScrollStep(3);
  EXPECT_EQ(HeadState(f), stopped);
  EXPECT_NEAR(double(f.SecondsLeft()), double(dwelling) - 4 * tick, 1.0);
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
