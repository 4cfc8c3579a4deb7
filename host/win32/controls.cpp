// Reading, writing, enabling and appending to the controls of the main window.
#include <windows.h>

#include <string>

#include "host/host.h"
#include "host/win32/main_form.h"
#include "host/win32/wide_text.h"

namespace {

// An edit control breaks lines at CR LF alone. Every lone CR and lone LF
// that goes into a box (a keyword holding one, a text written to it) becomes
// CR LF, so that it shows as the line break it is, and so does one the user
// pasted, when the box is read: a box's lines are always joined by CR LF, as
// in the Qt backend.
std::wstring WithCrLfBreaks(std::wstring_view text) {
  std::wstring lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
      lines += L"\r\n";
      ++i;
    } else if (c == L'\r' || c == L'\n') {
      lines += L"\r\n";
    } else {
      lines += c;
    }
  }
  return lines;
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Adds text at the end and gives the user's caret and selection back. The
// insertion is not undoable, and the earlier undo step goes with it, as with
// any non-undoable change to an edit control.
void AppendToEditBox(HWND edit, const std::wstring& text) {
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const auto length = static_cast<DWORD>(GetWindowTextLengthW(edit));
  SendMessageW(edit, EM_SETSEL, length, length);
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
  // A caret at the very end goes along with the insertion, which scrolled it
  // into view; any other caret or selection stays where it was, and the box
  // is scrolled to its last line.
  if (start == end && end == length) return;
  SendMessageW(edit, EM_SETSEL, start, end);
  SendMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0);
}

}  // namespace

Text ReadText(Control control) {
  HWND window = ControlWindow(control);
  if (!window) return Text();
  const std::wstring text = WindowText(window);
  return FromWide(IsEditBox(window) ? WithCrLfBreaks(text) : text);
}

// Captions and the enabled state are painted at once, not at the next pass
// of the event loop: a handler that goes on to block in an HTTP request
// still shows its status line and its disabled button meanwhile.
void WriteText(Control control, const Text& text) {
  HWND window = ControlWindow(control);
  if (!window) return;
  if (IsEditBox(window)) {
    SetWindowTextW(window, WithCrLfBreaks(ToWide(text)).c_str());
    return;
  }
  SetWindowTextW(window, ToWide(text).c_str());
  UpdateWindow(window);
}

// A disabled control can hold no focus: the focus moves on along the tab
// order, so that the keys keep reaching the window.
void SetDisabled(Control control, bool disabled) {
  HWND window = ControlWindow(control);
  if (!window) return;
  if (disabled && GetFocus() == window) {
    HWND next = NextTabStop(window, false);
    SetFocus(next && next != window ? next : MainFormWindow());
  }
  EnableWindow(window, disabled ? FALSE : TRUE);
  UpdateWindow(window);
}

void AppendText(Control editBox, const Text& text) {
  HWND edit = ControlWindow(editBox);
  if (!IsEditBox(edit)) return;
  AppendToEditBox(edit, WithCrLfBreaks(ToWide(text)));
}
