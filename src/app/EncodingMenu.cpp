#include <string>

#include "app/CorvennaForm.h"
#include "app/OpenText.h"
#include "app/PositionStore.h"
#include "platform/encoding/MultiByte.h"
#include "platform/encoding/Nls.h"

namespace {
// Kept in the file's slot, as its position is; no entry (or an empty
// value, as earlier versions wrote) is Auto.
const char* const Encodings = "Encodings";
}  // namespace

void TCorvennaForm::BuildEncodingMenu() {
  Encoding1 = PopupMenu1.Items.Add("Encoding", "Encoding1");
  auto add = [this](const std::string& Caption) {
    TMenuItem* item = Encoding1->Add(Caption);
    item->RadioItem = true;
    item->OnClick = [this](TObject* Sender) { EncodingItemClick(Sender); };
    return item;
  };
  EncodingAuto1 = add("Auto");
  EncodingAuto1->SetChecked(true);
  Encoding1->Add("-");
  add("UTF-8");
  add("UTF-16");
  Encoding1->Add("-");
  for (const TByteEncoding& e : ByteEncodings()) add(e.Name);
  Encoding1->Add("-");
  for (TMultiByteEncoding e : MultiByteEncodings()) add(std::string(MultiByteEncodingName(e)));
}

void TCorvennaForm::EncodingItemClick(TObject* Sender) {
  auto* item = static_cast<TMenuItem*>(Sender);
  SetFileEncoding(item == EncodingAuto1 ? std::string() : item->Caption);
}

void TCorvennaForm::CheckEncodingItem(const std::string& Encoding) {
  // Auto says what it found when that was a multi-byte encoding, which the
  // bytes alone tell less surely than the others.
  const std::string found = FOpenText != nullptr ? FOpenText->Encoding() : std::string();
  EncodingAuto1->Caption =
      Encoding.empty() && FindMultiByteEncoding(found) ? "Auto (" + found + ")" : "Auto";
  for (int32_t i = 0; i < Encoding1->Count(); ++i) {
    TMenuItem* item = Encoding1->Items(i);
    if (item->RadioItem && (item == EncodingAuto1 ? Encoding.empty() : item->Caption == Encoding))
      item->SetChecked(true);
  }
}

std::string TCorvennaForm::ReadFileEncoding(const std::string& FileName) const {
  return TPositionStore(GetIniFileName()).Read(Encodings, FileName, "");
}

void TCorvennaForm::SetFileEncoding(const std::string& Encoding) {
  // Pasted text has no bytes to read again.
  if (TextFile().empty()) {
    CheckEncodingItem("");
    return;
  }
  // Kept only once the file has been read that way.
  const std::string file = TextFile();
  RereadTextFile(Encoding);
  TPositionStore(GetIniFileName()).Write(Encodings, file, Encoding);
}
