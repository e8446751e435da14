#pragma once

#include "platform/ui/Controls.h"

class QWidget;
class TForm;

// Shows a dialog form (the Preferences dialog, the About box) modally as a
// Qt dialog laid out as the form's DialogLayout says: the controls' state is
// copied into the widgets before, and the user's edits back into the
// controls before any button handler runs and before this returns. A form
// without a layout is cancelled at once.
TModalResult ShowFormDialog(TForm& Form, QWidget* Parent);
