// The window's own menu: a context menu on the form's background. A
// right-click on a button or a label reaches the form too, since neither
// has a menu of its own; the edit boxes keep their edit menus.
#include "host/qt/window_menu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <vector>

#include "host/host.h"
#include "host/qt/text_conversion.h"

namespace {

struct MenuItem {
  QString caption;
  EventHandler handler;
};

std::vector<MenuItem>& Items() {
  static std::vector<MenuItem> items;
  return items;
}

// The handler runs once the menu has closed, outside the menu's own event
// loop, so a dialog it opens is the only modal widget.
void ShowMenu(QWidget& form, const QPoint& at) {
  if (Items().empty()) return;
  QMenu menu(&form);
  menu.setObjectName(QStringLiteral("WindowMenu"));
  std::vector<QAction*> actions;
  for (const MenuItem& item : Items()) actions.push_back(menu.addAction(item.caption));
  QAction* chosen = menu.exec(form.mapToGlobal(at));
  for (std::size_t i = 0; i < actions.size(); ++i) {
    if (actions[i] == chosen && Items()[i].handler) Items()[i].handler();
  }
}

}  // namespace

void InstallWindowMenu(QWidget& form) {
  form.setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(&form, &QWidget::customContextMenuRequested, &form,
                   [&form](const QPoint& at) { ShowMenu(form, at); });
}

void AddWindowMenuItem(const Text& caption, EventHandler handler) {
  Items().push_back({ToQString(caption), handler});
}
