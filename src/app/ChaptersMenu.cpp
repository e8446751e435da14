#include <algorithm>
#include <string>
#include <vector>

#include "app/CorvennaForm.h"
#include "text/Chapters.h"
#include "text/OneLineText.h"

namespace {

// The longest title a menu shows, in characters; a longer one ends in "...".
constexpr size_t MaxTitleChars = 60;

// Title as a menu shows it: at most MaxTitleChars characters of UTF-8 (cut
// where a character starts), indented by its depth in the contents.
std::string ChapterCaption(const TChapter& Chapter) {
  std::string caption;
  // An em space a level: plain spaces at the start of a caption are trimmed
  // by some menus.
  for (int32_t level = 1; level < Chapter.Level && level < 6; ++level) caption += "\u2003";
  const std::string& t = Chapter.Title;
  size_t chars = 0, end = 0;
  while (end < t.size() && chars < MaxTitleChars) {
    ++end;
    while (end < t.size() && (uint8_t(t[end]) & 0xC0) == 0x80) ++end;
    ++chars;
  }
  caption.append(t, 0, end);
  if (end < t.size()) caption += "...";
  if (t.empty()) caption += "(untitled)";
  return caption;
}

}  // namespace

void TCorvennaForm::UpdateChaptersMenu() {
  const std::vector<TChapter>& chapters = FOpenText->Chapters();
  Chapters1->Clear();
  Chapters1->Enabled = !chapters.empty();
  if (chapters.empty()) {
    // A submenu needs an item to open at all; this one says why it is empty.
    Chapters1->Add("No chapters")->Enabled = false;
    return;
  }
  const int32_t current = ChapterAt(FOpenText->Text().Line(), chapters, ReadingPos());
  const int32_t count = int32_t(chapters.size());
  const bool grouped = count > ChaptersPerMenu * 2;
  TMenuItem* menu = Chapters1;
  for (int32_t i = 0; i < count; ++i) {
    if (grouped && i % ChaptersPerMenu == 0) {
      const int32_t last = std::min(count, i + ChaptersPerMenu);
      menu = Chapters1->Add(std::to_string(i + 1) + "\u2013" + std::to_string(last) + ": " +
                            ChapterCaption(TChapter{chapters[size_t(i)].Title, 1, {}}));
    }
    TMenuItem* item = menu->Add(ChapterCaption(chapters[size_t(i)]));
    item->Tag = i;
    item->RadioItem = true;
    if (i == current) item->SetChecked(true);
    item->OnClick = [this](TObject* Sender) { ChapterItemClick(Sender); };
  }
}

void TCorvennaForm::ChapterItemClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  const std::vector<TChapter>& chapters = FOpenText->Chapters();
  if (item == nullptr || item->Tag < 0 || size_t(item->Tag) >= chapters.size()) return;
  GoToPosition(ChapterPosition(FOpenText->Text().Line(), chapters[size_t(item->Tag)]));
}
