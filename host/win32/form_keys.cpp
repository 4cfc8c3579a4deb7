// The main window's keys: Esc, Enter, Tab and Ctrl+A, taken from the message
// queue before dispatch, since a plain window has no dialog manager to give
// them their meaning and a multi-line edit control knows no Ctrl+A.
#include "host/win32/main_form.h"

namespace {

// A key pressed in the main window or one of its controls. With no control
// focused (after the focused one was disabled, say) keys reach the active
// window as system keys; those without Alt count as plain keys.
bool IsFormKeyDown(const MSG& message) {
  HWND form = MainFormWindow();
  if (!form || (message.hwnd != form && !IsChild(form, message.hwnd))) return false;
  if (message.message == WM_KEYDOWN) return true;
  const bool altHeld = (message.lParam & (1 << 29)) != 0;
  return message.message == WM_SYSKEYDOWN && !altHeld;
}

// Clicks 按钮1 as a mouse click would, without moving the focus; a disabled
// button raises no events, so Enter then does nothing.
void ClickExtractButton() {
  HWND button = ControlWindow(Control::ExtractButton);
  if (!button || !IsWindowEnabled(button)) return;
  SendMessageW(MainFormWindow(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

// Ctrl+A in an edit box selects the box's whole text. Ctrl with Alt is
// AltGr, which types a character of its own on some keyboard layouts: that
// is left to the box, as is A without Ctrl.
bool SelectAllInEditBox() {
  HWND focus = GetFocus();
  if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0 || !IsEditBox(focus)) return false;
  SendMessageW(focus, EM_SETSEL, 0, -1);
  return true;
}

}  // namespace

// In an edit box Enter is left to the box, which inserts a line break.
bool HandleFormKey(const MSG& message) {
  if (!IsFormKeyDown(message)) return false;
  switch (message.wParam) {
    case VK_ESCAPE:
      SendMessageW(MainFormWindow(), WM_CLOSE, 0, 0);
      return true;
    case VK_RETURN:
      if (IsEditBox(GetFocus())) return false;
      ClickExtractButton();
      return true;
    case VK_TAB: {
      const bool backwards = GetKeyState(VK_SHIFT) < 0;
      if (HWND next = NextTabStop(GetFocus(), backwards)) SetFocus(next);
      return true;
    }
    case 'A':
      return SelectAllInEditBox();
    default:
      return false;
  }
}
