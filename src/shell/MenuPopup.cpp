#include "shell/MenuPopup.h"

#include <QActionGroup>
#include <QHash>
#include <QMenu>
#include <map>

#include "platform/ui/Menus.h"
#include "shell/QtText.h"

namespace {

// Fills Menu with the children of Parent. Radio items of one GroupIndex
// among these siblings share an exclusive action group, which gives them the
// radio look; the item tree stays the only judge of what is checked.
void AddItems(QMenu& Menu, TMenuItem& Parent, QHash<QAction*, TMenuItem*>& Items) {
  std::map<uint8_t, QActionGroup*> groups;
  for (int32_t i = 0; i < Parent.Count(); ++i) {
    TMenuItem* item = Parent.Items(i);
    if (!item->Visible) continue;
    if (item->IsLine()) {
      Menu.addSeparator();
      continue;
    }
    // Captions carry no mnemonics: an "&" in a file name is shown as it is.
    QString caption = MessageToQString(item->Caption).replace(u'&', QStringLiteral("&&"));
    // Qt shows what follows a tab as the item's shortcut.
    if (!item->ShortCut.empty()) caption += u'\t' + AnsiToQString(item->ShortCut);
    if (item->Count() > 0) {
      QMenu* sub = Menu.addMenu(caption);
      sub->setEnabled(item->Enabled);
      AddItems(*sub, *item, Items);
      continue;
    }
    QAction* action = Menu.addAction(caption);
    action->setEnabled(item->Enabled);
    if (item->RadioItem) {
      QActionGroup*& group = groups[item->GroupIndex];
      if (group == nullptr) {
        group = new QActionGroup(&Menu);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
      }
      action->setCheckable(true);
      action->setActionGroup(group);
    } else {
      action->setCheckable(item->Checked());
    }
    action->setChecked(item->Checked());
    Items.insert(action, item);
  }
}

}  // namespace

void ShowPopupMenu(TPopupMenu& Menu, int32_t ScreenX, int32_t ScreenY, QWidget* Parent) {
  QHash<QAction*, TMenuItem*> items;
  TMenuItem* chosen = nullptr;
  {
    QMenu menu(Parent);
    AddItems(menu, Menu.Items, items);
    if (menu.isEmpty()) return;
    QAction* action = menu.exec(QPoint(ScreenX, ScreenY));
    chosen = items.value(action, nullptr);
  }
  // The command runs after the menu is gone, as a menu command does.
  if (chosen != nullptr) chosen->Click();
}
