// The main window's class, its controls with their fonts and colours, and
// its window procedure.
#include "host/win32/main_form.h"

#include <array>
#include <cstddef>

#include "host/form_events.h"
#include "host/main_form_layout.h"
#include "host/win32/form_fonts.h"
#include "host/win32/form_scale.h"
#include "host/win32/wide_text.h"

namespace {

const wchar_t kClassName[] = L"RuziduzMainWindow";

// A fixed frame with a title bar, the system menu and the minimize box: no
// sizing border and no maximize box, so the window can be moved and
// minimized but never resized.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

HWND gMainForm = nullptr;
std::array<HWND, kControlCount> gControls{};
// The fonts the controls hold, made for the window's dots per inch.
FormFonts gFonts;
EventTable gEvents;
// The control that had the focus when the window was last deactivated (a
// message box or the save dialog opened), given it back on activation.
HWND gFocusBeforeDeactivation = nullptr;

const ControlForm* FormOf(HWND window) {
  if (!window) return nullptr;
  for (const ControlForm& form : kMainFormControls) {
    if (gControls[static_cast<std::size_t>(form.control)] == window) return &form;
  }
  return nullptr;
}

// A child window's identifier is its Control's value, which is never 0 (the
// main window's).
int ControlId(Control control) { return static_cast<int>(control); }

// Buttons centre their caption both ways; the default button is drawn as
// such (the Enter rule itself is the form's, host/form_events.h). Labels
// show their text as it is (no "&" mnemonics), one line centred vertically.
// Both edit boxes take Enter as a line break, have no length limit and a
// sunken border; a box that wraps does so at its right edge and scrolls
// vertically only, one that does not has both scroll bars. The selection
// hides while a box lacks the focus, as edit controls do by default.
DWORD ControlStyle(const ControlForm& form) {
  const DWORD common = WS_CHILD | WS_VISIBLE;
  switch (form.kind) {
    case ControlKind::kButton:
      return common | WS_TABSTOP | BS_CENTER | BS_VCENTER |
             (form.looks.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    case ControlKind::kLabel:
      return common | SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE;
    case ControlKind::kEditBox: {
      const DWORD edit = common | WS_TABSTOP | WS_VSCROLL | ES_LEFT | ES_MULTILINE | ES_WANTRETURN |
                         ES_AUTOVSCROLL;
      return form.looks.wraps ? edit : edit | WS_HSCROLL | ES_AUTOHSCROLL;
    }
  }
  return common;
}

const wchar_t* ControlClass(ControlKind kind) {
  switch (kind) {
    case ControlKind::kButton:
      return L"BUTTON";
    case ControlKind::kLabel:
      return L"STATIC";
    case ControlKind::kEditBox:
      return L"EDIT";
  }
  return L"STATIC";
}

// The place's edges scaled, rather than its width and height, so that
// controls that meet at 96 dots per inch still meet when rounded.
RECT ScaledPlace(const ControlPlace& place, int dpi) {
  return {ScaledPixels(place.left, dpi), ScaledPixels(place.top, dpi),
          ScaledPixels(place.left + place.width, dpi), ScaledPixels(place.top + place.height, dpi)};
}

// Puts every control at its place and gives it its font, both for dpi; the
// fonts made for the previous dots per inch go once no control holds them.
void LayOutForDpi(int dpi) {
  FormFonts fonts = MakeFormFonts(dpi);
  SendMessageW(gMainForm, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.gui), FALSE);
  for (const ControlForm& form : kMainFormControls) {
    HWND control = gControls[static_cast<std::size_t>(form.control)];
    const RECT place = ScaledPlace(form.place, dpi);
    SetWindowPos(control, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    HFONT font = form.looks.smallFont ? fonts.small : fonts.gui;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  DeleteFormFonts(gFonts);
  gFonts = fonts;
}

// Creates the controls with no size; LayOutForDpi places them.
bool CreateControls(HWND window) {
  for (const ControlForm& form : kMainFormControls) {
    const DWORD exStyle = form.kind == ControlKind::kEditBox ? WS_EX_CLIENTEDGE : 0;
    HWND control = CreateWindowExW(
        exStyle, ControlClass(form.kind), WideFromUtf8(form.text).c_str(), ControlStyle(form), 0, 0,
        0, 0, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(form.control))),
        GetModuleHandleW(nullptr), nullptr);
    if (!control) return false;
    gControls[static_cast<std::size_t>(form.control)] = control;
    // 0 lifts the edit control's default limit of 30,000 characters.
    if (form.kind == ControlKind::kEditBox) SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
  }
  return true;
}

// A window moved to a screen of another density, or one whose scaling the
// user changed, is told so with the outer rectangle the system suggests for
// it there; the form follows with its places and fonts.
void FollowDpiChange(HWND window, WPARAM wParam, const RECT& suggested) {
  SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOutForDpi(HIWORD(wParam));
}

// Labels draw their text in their colour on the window's button-face
// background.
LRESULT ColourLabel(const ControlForm& form, HDC dc) {
  const Rgb colour = form.looks.textColour;
  SetTextColor(dc, RGB(colour.red, colour.green, colour.blue));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// A plain window does not keep its focused control across deactivation the
// way a dialog does: the focus is noted when the window loses activation
// and given back when it regains it.
void KeepFocusAcrossActivation(HWND window, WPARAM state) {
  if (LOWORD(state) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus && IsChild(window, focus)) gFocusBeforeDeactivation = focus;
    return;
  }
  HWND focus = gFocusBeforeDeactivation;
  if (!focus || !IsWindowEnabled(focus)) focus = NextTabStop(nullptr, false);
  if (focus) SetFocus(focus);
}

LRESULT CALLBACK MainFormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const ControlForm* form = FormOf(reinterpret_cast<HWND>(lParam));
      if (form && form->kind == ControlKind::kButton && HIWORD(wParam) == BN_CLICKED) {
        RaiseEvent(form->control, HostEvent::kClicked);
        return 0;
      }
      break;
    }
    case WM_CTLCOLORSTATIC:
      if (const ControlForm* form = FormOf(reinterpret_cast<HWND>(lParam));
          form && form->kind == ControlKind::kLabel) {
        return ColourLabel(*form, reinterpret_cast<HDC>(wParam));
      }
      break;
    case WM_ACTIVATE:
      KeepFocusAcrossActivation(window, wParam);
      return 0;
    case WM_DPICHANGED:
      FollowDpiChange(window, wParam, *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SYSCOMMAND:
      if (HandleWindowMenuCommand(wParam)) return 0;
      break;
    // Closing in any way (close box, system menu, Alt+F4, Esc) comes here;
    // the about-to-be-destroyed handler normally ends the process before
    // returning.
    case WM_CLOSE:
      RaiseEvent(Control::kMainWindow, HostEvent::kDestroying);
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

bool RegisterMainFormClass() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = MainFormProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  // The program's icon is its resource 1 (packaging/windows/program.rc.in);
  // a program built without it, such as a test, gets the system's default.
  windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(1));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  return RegisterClassExW(&windowClass) != 0;
}

HWND CreateMainForm(std::span<const EventBinding> bindings) {
  gEvents = EventTable(bindings);
  // The window's dots per inch are known once it exists, on its screen: it
  // is made at the form's size and then sized for them. The form gives the
  // outer size, frame and title bar included.
  HWND window = CreateWindowExW(0, kClassName, WideFromUtf8(kMainWindowCaption).c_str(),
                                kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, kOuterWidth,
                                kOuterHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) return nullptr;
  gMainForm = window;
  if (!CreateControls(window)) {
    DestroyWindow(window);
    gMainForm = nullptr;
    return nullptr;
  }
  const int dpi = WindowDpi(window);
  SetWindowPos(window, nullptr, 0, 0, ScaledPixels(kOuterWidth, dpi),
               ScaledPixels(kOuterHeight, dpi), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  LayOutForDpi(dpi);
  AppendWindowMenuItems(window);
  return window;
}

void ShowMainForm() {
  RECT workArea{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
  RECT outer{};
  GetWindowRect(gMainForm, &outer);
  const int left =
      workArea.left + (workArea.right - workArea.left - (outer.right - outer.left)) / 2;
  const int top = workArea.top + (workArea.bottom - workArea.top - (outer.bottom - outer.top)) / 2;
  SetWindowPos(gMainForm, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(gMainForm, SW_SHOWNORMAL);
  SetForegroundWindow(gMainForm);
  if (HWND first = NextTabStop(nullptr, false)) SetFocus(first);
  UpdateWindow(gMainForm);
}

HWND MainFormWindow() { return gMainForm; }

HWND ControlWindow(Control control) {
  if (control == Control::kMainWindow) return gMainForm;
  return gControls[static_cast<std::size_t>(control)];
}

bool IsEditBox(HWND window) {
  const ControlForm* form = FormOf(window);
  return form && form->kind == ControlKind::kEditBox;
}

Control ControlOfWindow(HWND window) {
  const ControlForm* form = FormOf(window);
  return form ? form->control : Control::kMainWindow;
}

void RaiseEvent(Control source, HostEvent event) { gEvents.Raise(source, event); }

HWND NextTabStop(HWND from, bool backwards) {
  constexpr auto count = static_cast<std::ptrdiff_t>(std::size(kTabOrder));
  std::ptrdiff_t at = backwards ? 0 : -1;
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    if (ControlWindow(kTabOrder[i]) == from) at = i;
  }
  for (std::ptrdiff_t step = 1; step <= count; ++step) {
    const std::ptrdiff_t next = ((at + (backwards ? -step : step)) % count + count) % count;
    HWND candidate = ControlWindow(kTabOrder[next]);
    if (candidate && IsWindowEnabled(candidate)) return candidate;
  }
  return nullptr;
}
