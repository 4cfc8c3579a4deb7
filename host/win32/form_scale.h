// The form's pixels on the window's screen: the form is laid out at 96 dots
// per inch (host/main_form_layout.h), and a window on a denser screen gets
// every position, size and font height multiplied out to its own density.
// Host-internal.
#ifndef RUZIDUZ_HOST_WIN32_FORM_SCALE_H_
#define RUZIDUZ_HOST_WIN32_FORM_SCALE_H_

#include <windows.h>

#include "host/main_form_layout.h"

// pixels, measured at fromDpi, at dpi instead, rounded to the nearest pixel;
// the form's own pixels are measured at kFormDpi. pixels unchanged when
// fromDpi is not positive.
int ScaledPixels(int pixels, int dpi, int fromDpi = kFormDpi);

// The dots per inch window is drawn at: its own where the system tells each
// window's, else the screen's; kFormDpi when neither can be had.
int WindowDpi(HWND window);

// The screen's dots per inch as the process sees it, which the system's stock
// fonts are made for; kFormDpi when it cannot be read.
int ScreenDpi();

#endif  // RUZIDUZ_HOST_WIN32_FORM_SCALE_H_
