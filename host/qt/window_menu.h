// The window's own menu in the Qt backend: the items AddWindowMenuItem
// adds, shown as a context menu on the form's background. Host-internal.
#ifndef RUZIDUZ_HOST_QT_WINDOW_MENU_H_
#define RUZIDUZ_HOST_QT_WINDOW_MENU_H_

class QWidget;

// Makes a right-click on form, or on a control of it that has no context
// menu of its own, show the items.
void InstallWindowMenu(QWidget& form);

#endif  // RUZIDUZ_HOST_QT_WINDOW_MENU_H_
