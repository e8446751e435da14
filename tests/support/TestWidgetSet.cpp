/*
 * Implements the headless widget set: the constructor installs this object as the widget set, and
 * the destructor tears down leftover forms before uninstalling it. Each host request is appended
 * to a public record or answered by a handler the test sets, while ProcessPending and
 * RunMessageLoop pump posted messages and painting.
 */
#include "support/TestWidgetSet.h"

#include <algorithm>

#include "platform/ui/Dialogs.h"
#include "platform/os/MMSystem.h"
#include "platform/os/Messages.h"

TTestWidgetSet::TTestWidgetSet() {
  SetWidgetSet(this);
}

TTestWidgetSet::~TTestWidgetSet() {
  // Forms left behind by a test go before the host does, so that none of
  // them reports to a widget set that no longer exists.
  Application().DestroyForms();
  // Messages posted while the forms were destroyed are dispatched while this set is still
  // installed.
  ProcessPostedMessages();
  SetWidgetSet(nullptr);
}

void TTestWidgetSet::AnswerOpen(const std::string& FileName) {
  // The handler keeps a copy of FileName and stays set, so every later Open dialog is accepted
  // with that name until a test replaces OnOpenDialog.
  OnOpenDialog = [FileName](TOpenDialog& Dialog) {
    Dialog.FileName = FileName;
    return true;
  };
}

void TTestWidgetSet::ProcessPending() {
  // Painting may post messages and messages may dirty forms, so rounds repeat until one dispatches
  // nothing and paints nothing; after 1000 rounds it gives up, so a form that stays dirty cannot
  // hang a test.
  for (int guard = 0; guard < 1000; ++guard) {
    int32_t n = ProcessPostedMessages();
    bool painted = false;
    for (TForm* form : Forms) {
      if (!form->DirtyRect().IsEmpty()) {
        form->Paint();
        painted = true;
      }
    }
    if (n == 0 && !painted) return;
  }
}

void TTestWidgetSet::FormConstructed(TForm& Form) {
  Forms.push_back(&Form);
}

void TTestWidgetSet::FormDestroying(TForm& Form) {
  Forms.erase(std::remove(Forms.begin(), Forms.end(), &Form), Forms.end());
}

void TTestWidgetSet::SetFormBounds(TForm& Form, int32_t Left, int32_t Top, int32_t ClientWidth,
                                   int32_t ClientHeight) {
  BoundsCalls.push_back({&Form, Left, Top, ClientWidth, ClientHeight});
  // With ReportsPlaces false the form is never told its new position.
  if (ReportsPlaces) Form.HostMoved(Left, Top);
  if (OnSetFormBounds) OnSetFormBounds(Form);
}

void TTestWidgetSet::SetStayOnTop(TForm& Form, bool OnTop) {
  StayOnTopCalls.emplace_back(&Form, OnTop);
}

void TTestWidgetSet::InvalidateForm(TForm&) {
  ++InvalidateCount;
}

TModalResult TTestWidgetSet::ShowModal(TForm& Form) {
  ModalForms.push_back(&Form);
  return OnShowModal ? OnShowModal(Form) : mrCancel;
}

void TTestWidgetSet::RunMessageLoop() {
  // Reset so the loop can run again after an earlier Terminate.
  FTerminated = false;
  while (!FTerminated) {
    // The loop serves the timers as the desktop's does.
    DispatchTimers(0);
    ProcessPending();
    // The loop ends after a round if Terminate ran during it, if no idle handler is set, or if the
    // handler returns false.
    if (FTerminated || !OnIdle || !OnIdle()) break;
  }
}

void TTestWidgetSet::Terminate() {
  ++TerminateCount;
  FTerminated = true;
}

void TTestWidgetSet::Minimize() {
  ++MinimizeCount;
}

void TTestWidgetSet::ShowException(const std::exception& E) {
  Errors.emplace_back(E.what());
}

void TTestWidgetSet::PopupMenu(TPopupMenu& Menu, int32_t ScreenX, int32_t ScreenY) {
  Popups.push_back({&Menu, ScreenX, ScreenY});
}

bool TTestWidgetSet::ExecuteOpenDialog(TOpenDialog& Dialog) {
  OpenDialogs.push_back(&Dialog);
  // The dialog is recorded even without a handler, and then counts as cancelled.
  return OnOpenDialog && OnOpenDialog(Dialog);
}

bool TTestWidgetSet::ExecuteColorDialog(TColorDialog& Dialog) {
  return OnColorDialog ? OnColorDialog(Dialog) : false;
}

bool TTestWidgetSet::ExecuteFontDialog(TFontDialog& Dialog) {
  return OnFontDialog && OnFontDialog(Dialog);
}

bool TTestWidgetSet::InputQuery(const std::string& Caption, const std::string& Prompt,
                                std::string& Value) {
  return OnInputQuery && OnInputQuery(Caption, Prompt, Value);
}

bool TTestWidgetSet::ClipboardHasText() {
  return ClipboardUtf8.has_value();
}

std::string TTestWidgetSet::ClipboardText() {
  return ClipboardUtf8.value_or("");
}

void TTestWidgetSet::MessageBeep(uint32_t Type) {
  Beeps.push_back(Type);
}

void TTestWidgetSet::WakeUp() {
  ++WakeUps;
}
