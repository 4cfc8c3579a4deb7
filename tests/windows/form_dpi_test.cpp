// The Win32 window's form at the screen's dots per inch and after the system
// says they changed: the outer size and every control's place multiplied out
// from the form's, and every caption inside its control when drawn in the
// control's own font. dpi_test.sh runs it under Wine with the screen at the
// form's own dots per inch and at half as many again, given as the argument.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gtest/gtest.h"
#include "host/host.h"
#include "host/main_form_layout.h"
#include "host/win32/main_form.h"

namespace {

int gScreenDpi = 0;

// The form's pixels at dpi; every pixel count of the form is even, so at the
// two densities tested this is exact.
int At(int pixels, int dpi) { return pixels * dpi / kFormDpi; }

// A button's raised edge, in the form's pixels; the caption is drawn inside.
constexpr int kButtonEdge = 2;

SIZE OuterSize(HWND window) {
  RECT outer{};
  GetWindowRect(window, &outer);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

std::wstring CaptionOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The caption's extent in the font the control draws it with.
SIZE CaptionExtent(HWND control) {
  const std::wstring caption = CaptionOf(control);
  HDC dc = GetDC(control);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  HGDIOBJ previous = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  SIZE extent{};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return extent;
}

// What a control leaves its caption: a label its client area; a button that
// less its raised edge on each side, which a caption would be drawn over.
SIZE CaptionRoom(HWND control, ControlKind kind, int dpi) {
  RECT client{};
  GetClientRect(control, &client);
  const int edge = kind == ControlKind::kButton ? 2 * At(kButtonEdge, dpi) : 0;
  return {client.right - edge, client.bottom - edge};
}

// The outer size, each control's place, and each caption against its room.
void ExpectFormAt(int dpi) {
  HWND window = MainFormWindow();
  const SIZE outer = OuterSize(window);
  EXPECT_EQ(outer.cx, At(kOuterWidth, dpi));
  EXPECT_EQ(outer.cy, At(kOuterHeight, dpi));
  for (const ControlForm& form : kMainFormControls) {
    SCOPED_TRACE(testing::Message() << form.name << " at " << dpi << " dpi");
    HWND control = ControlWindow(form.control);
    ASSERT_TRUE(control);
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, At(form.place.left, dpi));
    EXPECT_EQ(place.top, At(form.place.top, dpi));
    EXPECT_EQ(place.right - place.left, At(form.place.width, dpi));
    EXPECT_EQ(place.bottom - place.top, At(form.place.height, dpi));
    if (form.kind == ControlKind::kEditBox || CaptionOf(control).empty()) continue;
    const SIZE extent = CaptionExtent(control);
    const SIZE room = CaptionRoom(control, form.kind, dpi);
    EXPECT_LE(extent.cx, room.cx) << "the caption is clipped at the sides";
    EXPECT_LE(extent.cy, room.cy) << "the caption is clipped at the top and bottom";
  }
}

// As the system tells a window moved to a screen of other dots per inch: the
// new dots per inch and the outer rectangle it suggests there.
void ChangeDpi(int dpi) {
  HWND window = MainFormWindow();
  RECT outer{};
  GetWindowRect(window, &outer);
  RECT suggested{outer.left, outer.top, outer.left + At(kOuterWidth, dpi),
                 outer.top + At(kOuterHeight, dpi)};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

TEST(FormDpi, FollowsTheScreen) {
  // Else Wine's prefix was not set as asked, and this would test another.
  HDC screen = GetDC(nullptr);
  ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSY), gScreenDpi);
  ReleaseDC(nullptr, screen);
  ExpectFormAt(gScreenDpi);
}

TEST(FormDpi, FollowsAChangeAndBack) {
  const int other = gScreenDpi == kFormDpi ? kFormDpi * 3 / 2 : kFormDpi;
  ChangeDpi(other);
  ExpectFormAt(other);
  ChangeDpi(gScreenDpi);
  ExpectFormAt(gScreenDpi);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 2 || (gScreenDpi = std::atoi(argv[1])) <= 0) {
    std::fprintf(stderr, "usage: form_dpi_test SCREEN_DPI\n");
    return 2;
  }
  InitHost();
  if (!CreateMainForm({})) {
    std::fprintf(stderr, "form_dpi_test: no main window\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
