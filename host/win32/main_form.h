// The main window as a Win32 window: its class, the child controls of the
// form (host/main_form_layout.h), their fonts and colours, the Tab and
// Ctrl+A keys, and its native messages turned into the form's events and
// keys (host/form_events.h). Host-internal; the rest of the
// program reaches the window only through host.h.
#ifndef RUZIDUZ_HOST_WIN32_MAIN_FORM_H_
#define RUZIDUZ_HOST_WIN32_MAIN_FORM_H_

#include <windows.h>

#include <span>

#include "host/host.h"

// Registers the main window's class, with the program's icon when it has
// one. False when the system refuses it.
bool RegisterMainFormClass();

// Creates the main window, hidden, with every control of the form, and keeps
// a copy of the bindings. Null when a window cannot be created.
HWND CreateMainForm(std::span<const EventBinding> bindings);

// Shows the window centred in the screen's work area, active, with the focus
// on the first control of the tab order.
void ShowMainForm();

// The main window once CreateMainForm has made it, else null.
HWND MainFormWindow();

// The control's window: the main window for MainWindow; null for the file
// dialog, which exists only while it is shown, and before the window exists.
HWND ControlWindow(Control control);

// True for the window of an edit box of the form.
bool IsEditBox(HWND window);

// The control whose window this is; MainWindow for any other window.
Control ControlOfWindow(HWND window);

// Runs, in table order, every handler bound to source's event.
void RaiseEvent(Control source, HostEvent event);

// The next enabled control after from in the tab order (before it when
// backwards), wrapping round; from the start (the end) when from is none
// of them; null when every control is disabled.
HWND NextTabStop(HWND from, bool backwards);

// The form's keys, taken before a key message is dispatched: Esc and Enter
// as the form's rules say (host/form_events.h); Tab and Shift+Tab move the
// focus along the tab order; Ctrl+A in an edit box selects all of its text.
// True when the message was one of them and is handled.
bool HandleKeyMessage(const MSG& message);

// The window's own menu (window_menu.cpp): appends to window's system menu
// the items AddWindowMenuItem added that it does not hold yet.
void AppendWindowMenuItems(HWND window);

// Runs the handler of the item a WM_SYSCOMMAND's command names; false when
// it names none of them.
bool HandleWindowMenuCommand(WPARAM command);

#endif  // RUZIDUZ_HOST_WIN32_MAIN_FORM_H_
