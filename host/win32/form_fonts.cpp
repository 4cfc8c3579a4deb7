// The form's fonts at a window's dots per inch.
#include "host/win32/form_fonts.h"

#include "host/main_form_layout.h"
#include "host/win32/form_scale.h"

namespace {

HFONT StockGuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// The system's default GUI font in its face, at dpi, asking for the GB2312
// character set, since every text the window shows is Chinese: a Chinese
// system gives its own GUI font unchanged, and elsewhere (Wine with the UTF-8
// code page, where the stock font shows Chinese as boxes) the font mapper
// takes a face of that set. The stock font is made for the screen's dots per
// inch, not the form's, so its height is scaled from there.
HFONT GuiFont(int dpi) {
  LOGFONTW description{};
  if (GetObjectW(StockGuiFont(), sizeof description, &description) != sizeof description) {
    return StockGuiFont();
  }
  const int screenDpi = ScreenDpi();
  description.lfHeight = ScaledPixels(description.lfHeight, dpi, screenDpi);
  description.lfWidth = ScaledPixels(description.lfWidth, dpi, screenDpi);
  description.lfCharSet = GB2312_CHARSET;
  HFONT chinese = CreateFontIndirectW(&description);
  return chinese ? chinese : StockGuiFont();
}

// The small font: a normal-weight font of the GB2312 character set in the
// face the system chooses for that set; a negative height asks for the
// characters' own height, without the leading.
HFONT SmallChineseFont(int dpi) {
  HFONT font = CreateFontW(-ScaledPixels(kSmallFontPixels, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                           FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"");
  return font ? font : StockGuiFont();
}

void DeleteFont(HFONT& font) {
  if (font && font != StockGuiFont()) DeleteObject(font);
  font = nullptr;
}

}  // namespace

FormFonts MakeFormFonts(int dpi) { return {GuiFont(dpi), SmallChineseFont(dpi)}; }

void DeleteFormFonts(FormFonts& fonts) {
  DeleteFont(fonts.gui);
  DeleteFont(fonts.small);
}
