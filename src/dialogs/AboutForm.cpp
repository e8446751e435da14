/*
 * Builds the About box. The constructor fills a read-only memo with the help text and wires
 * OnCreate to FormCreate. FormCreate puts the program's version into the title label and turns
 * word wrapping on. DialogLayout places the title, memo and Ok button from the current client
 * size, so the layout follows any resizing.
 */
#include "dialogs/AboutForm.h"

#include "version/VerInfo.h"

TAboutForm::TAboutForm() {
  Caption = "About";
  Font = TFont("MS Sans Serif", 0);
  Font.SetSize(8);
  SetBounds(0, 0, 264, 209);
  Memo.ReadOnly = true;
  // Wrapping stays off until FormCreate runs, and each help paragraph is a single long line.
  Memo.WordWrap = false;
  Memo.Lines = {
      "",
      "------------ Help",
      "Use right-click menu to access the features of the program.",
      "To read a book, open it, use space to switch auto-scrolling on and off and follow the "
      "underlined text.",
      "You can adjust your speed of reading with Right and Left arrow keys (Up and Down for "
      "bigger steps).",
      "Keys: Ctrl+O open, Ctrl+V paste, Ctrl+F find, F3 find next, Home jump to start, "
      "Page Up and Page Down move 100 characters, Ctrl+Plus and Ctrl+Minus change the font "
      "size, Escape pauses, the Menu key or Shift+F10 opens the menu.",
      "The program supports hyphenations and it is highly recommended to use them for better "
      "reading experience. The only format supported is TeX hyphenation file. Find the proper "
      "file for your language(s) (for example ushyphen.tex for US English) and copy it (them) to "
      "the folder of the program or any folder below it (a portable copy), or to "
      "~/.local/share/pelvance/hyphenation ($XDG_DATA_HOME/pelvance/hyphenation) for an "
      "installed copy. Use auto-detection or select manually if you read in different "
      "languages",
      "",
  };
  Button1.Caption = "Ok";
  // The form's modal result closes the box with mrOk without any click handler.
  Button1.ModalResult = mrOk;
  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
}

void TAboutForm::FormCreate(TObject*) {
  SoftCaptionPanel.Caption = "Pelvance v." + GetProgramVersion();
  Memo.WordWrap = true;
}

std::vector<TLayoutItem> TAboutForm::DialogLayout() {
  const int32_t w = ClientWidth(), h = ClientHeight();
  const int32_t button = 36;  // the strip of the button
  const int32_t border = 4, title = 32;
  // The memo takes the height left between the 32-pixel title strip and the 36-pixel button strip,
  // with a 4-pixel border. The button sits 83 pixels from the right edge, so a client width of 256
  // puts it at x 173, ending 8 pixels short of the edge.
  return {
      {&SoftCaptionPanel, -1, LayoutRect(border, border, w - 2 * border, title), lsTitle},
      {&Memo, -1,
       LayoutRect(border, border + title, w - 2 * border, h - button - 2 * border - title)},
      {&Button1, -1, LayoutRect(w - 83, h - button + 5, 75, 25), lsDefaultButton},
  };
}
