// The main window's keys: Esc, Enter, Tab and Ctrl+A, taken from the message
// queue before dispatch, since a plain window has no dialog manager to give
// them their meaning and a multi-line edit control knows no Ctrl+A.
#include "host/form_events.h"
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

// The main window as the form's key rules act on it.
class Win32FormWindow final : public FormWindow {
 public:
  void CloseWindow() override { SendMessageW(MainFormWindow(), WM_CLOSE, 0, 0); }

  // As a mouse click, without moving the focus; a disabled button raises no
  // events.
  void ClickButton(Control button) override {
    HWND window = ControlWindow(button);
    if (!window || !IsWindowEnabled(window)) return;
    SendMessageW(MainFormWindow(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED),
                 reinterpret_cast<LPARAM>(window));
  }
};

bool TakeFormKey(FormKey key) {
  Win32FormWindow window;
  return HandleFormKey(key, ControlOfWindow(GetFocus()), window);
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

bool HandleKeyMessage(const MSG& message) {
  if (!IsFormKeyDown(message)) return false;
  switch (message.wParam) {
    case VK_ESCAPE:
      return TakeFormKey(FormKey::kEscape);
    case VK_RETURN:
      return TakeFormKey(FormKey::kEnter);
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
