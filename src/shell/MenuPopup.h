#pragma once

#include <cstdint>

class QWidget;
class TPopupMenu;

// Shows a popup menu at a screen position and runs the chosen item's Click
// once the menu has closed. The Qt menu is built from the item tree at every
// popup, so it always shows the items' current captions, checks and states.
void ShowPopupMenu(TPopupMenu& Menu, int32_t ScreenX, int32_t ScreenY, QWidget* Parent);
