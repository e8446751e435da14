/*
 * Every dialog, input box, beep and clipboard call here hands its work to the current widget set.
 * When there is none, it gives false, does nothing or returns an empty string. InputQuery converts
 * between the caller's code page and the host's UTF-8 around the box, while InputQueryUtf8 passes
 * the text straight through.
 */
#include "platform/ui/Dialogs.h"

#include "platform/encoding/Nls.h"
#include "platform/ui/WidgetSet.h"

bool TOpenDialog::Execute() {
  TWidgetSet* ws = WidgetSet();
  return ws != nullptr && ws->ExecuteOpenDialog(*this);
}

bool TFontDialog::Execute() {
  TWidgetSet* ws = WidgetSet();
  return ws != nullptr && ws->ExecuteFontDialog(*this);
}

bool TColorDialog::Execute() {
  TWidgetSet* ws = WidgetSet();
  return ws != nullptr && ws->ExecuteColorDialog(*this);
}

bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value,
                uint32_t CodePage) {
  TWidgetSet* ws = WidgetSet();
  if (ws == nullptr) return false;
  if (CodePage == 0) CodePage = GetACP();
  // The box edits a copy so that a cancelled edit leaves Value alone.
  std::string edited = AnsiToUtf8(Value, CodePage);
  // On cancel this returns before Value is assigned, so only an OK writes the converted text back.
  if (!ws->InputQuery(Caption, Prompt, edited)) return false;
  Value = Utf8ToCodePage(edited, CodePage);
  return true;
}

bool InputQueryUtf8(const std::string& Caption, const std::string& Prompt, std::string& Value) {
  TWidgetSet* ws = WidgetSet();
  if (ws == nullptr) return false;
  std::string edited = Value;
  if (!ws->InputQuery(Caption, Prompt, edited)) return false;
  Value = std::move(edited);
  return true;
}

void MessageBeep(uint32_t Type) {
  if (TWidgetSet* ws = WidgetSet()) ws->MessageBeep(Type);
}

bool TClipboard::HasFormat(uint32_t Format) {
  TWidgetSet* ws = WidgetSet();
  // Any format other than CF_TEXT gives false, even when a host is present.
  return Format == CF_TEXT && ws != nullptr && ws->ClipboardHasText();
}

std::string TClipboard::AsText() {
  return AsText(GetACP());
}

std::string TClipboard::AsUtf8() {
  TWidgetSet* ws = WidgetSet();
  // An empty clipboard and a missing host both give an empty string, so callers cannot tell them
  // from empty text.
  if (ws == nullptr || !ws->ClipboardHasText()) return "";
  return ws->ClipboardText();
}

std::string TClipboard::AsText(uint32_t CodePage) {
  TWidgetSet* ws = WidgetSet();
  if (ws == nullptr || !ws->ClipboardHasText()) return "";
  // The program's text is 8-bit in a code page; the host's is UTF-8.
  return Utf8ToCodePage(ws->ClipboardText(), CodePage);
}

TClipboard& Clipboard() {
  // A function-local static is built on the first call and shared by every caller afterwards.
  static TClipboard clipboard;
  return clipboard;
}
