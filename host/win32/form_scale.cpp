// The form's pixels at a window's dots per inch.
#include "host/win32/form_scale.h"

namespace {

using DpiForWindowFunction = UINT(WINAPI*)(HWND);

// Looked up rather than linked, so that the program still starts on a system
// whose user32 lacks it. The detour through a plain function pointer keeps
// the compiler from warning about the cast between function types.
DpiForWindowFunction DpiForWindow() {
  static const auto function = reinterpret_cast<DpiForWindowFunction>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  return function;
}

}  // namespace

int ScaledPixels(int pixels, int dpi, int fromDpi) {
  if (fromDpi <= 0) return pixels;
  return MulDiv(pixels, dpi, fromDpi);
}

int WindowDpi(HWND window) {
  if (DpiForWindowFunction dpiForWindow = DpiForWindow(); dpiForWindow && window) {
    if (const UINT dpi = dpiForWindow(window); dpi > 0) return static_cast<int>(dpi);
  }
  return ScreenDpi();
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  if (!screen) return kFormDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kFormDpi;
}
