// The two fonts of the form at a window's dots per inch: the GUI font, and
// the small font of the controls whose row asks for it
// (host/main_form_layout.h). Host-internal.
#ifndef RUZIDUZ_HOST_WIN32_FORM_FONTS_H_
#define RUZIDUZ_HOST_WIN32_FORM_FONTS_H_

#include <windows.h>

struct FormFonts {
  HFONT gui = nullptr;
  HFONT small = nullptr;
};

// Both fonts made for dpi. A font the system refuses to make is the stock
// GUI font instead, so every member is a usable font.
FormFonts MakeFormFonts(int dpi);

// Deletes the fonts MakeFormFonts made (a stock font stays); the members are
// null afterwards. The controls must hold other fonts by then.
void DeleteFormFonts(FormFonts& fonts);

#endif  // RUZIDUZ_HOST_WIN32_FORM_FONTS_H_
