#pragma once

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

// The About box: the program's version and a short help text. Created once
// at start-up; its caption is fixed then for the whole run. The host shows
// its controls by these names.
class TAboutForm : public TForm {
 public:
  TAboutForm();

  TLabel SoftCaptionPanel;  // "Pelvance v.<version>" in large blue type
  TMemo Memo;
  TButton Button1;  // "Ok"

  void FormCreate(TObject* Sender);
  std::vector<TLayoutItem> DialogLayout() override;
};
