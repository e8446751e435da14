#include <exception>
#include <vector>

#include "app/CorvennaForm.h"
#include "hyphen/HyphenCatalogue.h"
#include "platform/os/Paths.h"
#include "platform/settings/SettingsLocation.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Guarded.h"
#include "text/TextUtils.h"
#include "version/VerInfo.h"

void TCorvennaForm::BuildHyphenationMenu() {
  const std::string root = WithTrailingChar(ExtractFilePath(GetModulePath()), PathDelim);
  FHyphens = std::make_unique<THyphenBuffer>(root, LocaleCodePage());
  // Detection goes on without a file it cannot read; the file's error is
  // shown the first time only.
  FHyphens->OnLoadError = [](const std::exception& E) { ReportException(E); };
  // Captions and stored names are relative to the program folder.
  std::vector<std::string> found = FindPatternFiles(root);
  // Then the user's own folder, where an installed copy's user can add
  // files: named by their full path, sorted the same way.
  const std::string data = UserDataFolder("pelvance");
  if (!data.empty()) {
    const std::string user = data + "hyphenation/";
    if (user.compare(0, root.size(), root) != 0)
      for (const std::string& rel : FindPatternFiles(user)) found.push_back(user + rel);
  }
  FFirstHyphenItem = Hyphenation1->Count();
  for (size_t i = 0; i < found.size(); ++i) {
    const std::string& rel = found[i];
    FHyphens->AddFile(rel);
    TMenuItem* item = Hyphenation1->Add(rel);
    item->RadioItem = true;
    item->Tag = int32_t(i);
    item->OnClick = [this](TObject* Sender) { HyphenItemClick(Sender); };
  }
}

void TCorvennaForm::SelectHyphenation(int32_t Index, bool UpdateMenu) {
  FHyphenIndex = Index;
  FUnreadHyphenFile.clear();
  if (UpdateMenu) {
    if (Index == -1) {
      None1->SetChecked(true);
    } else if (Index >= 0 && FFirstHyphenItem + Index < Hyphenation1->Count()) {
      Hyphenation1->Items(FFirstHyphenItem + Index)->SetChecked(true);
    }
  }
  Relayout();
}

void TCorvennaForm::HyphenItemClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (item == nullptr) return;
  item->SetChecked(true);
  SelectHyphenation(item->Tag, false);
}

void TCorvennaForm::AutoDetectonOpen1Click(TObject*) {
  AutoDetectonOpen1->SetChecked(!AutoDetectonOpen1->Checked());
}

std::string TCorvennaForm::GetHyphenFileName() const {
  if (FHyphenIndex < 0 || FHyphens == nullptr || FHyphenIndex >= FHyphens->Count()) return "";
  return FHyphens->FileName(FHyphenIndex);
}

void TCorvennaForm::RestoreHyphenFile(const std::string& Name) {
  if (Name.empty()) return;
  int32_t i = FHyphens->IndexOfFile(Name);
  if (i != -1) SelectHyphenation(i, true);
}
