// The window's scale: the application's positions, sizes and font heights are pixels of
// a 96-DPI display, and the layer turns them into the window's own pixels where it meets
// the window system (placing, painting, hit tests, the caret, fonts).
#pragma once

#include <stdint.h>

#include <windows.h>

enum {
    BASE_DPI = 96,  // the density the application's pixels are counted at
    DPI_MAX = 960,  // ten times that; a larger value is taken as this
};

// The window's dots per inch, BASE_DPI to DPI_MAX. The window thread writes it before
// the application starts and on a change of the window's display (under screen_lock);
// either thread reads it. The application thread reads it under screen_lock where its
// result must agree with a paint pass (a text measured in the font of that scale).
extern int32_t window_dpi;

// An application length or coordinate in the window's pixels: v * dpi / 96, rounded.
// At 96 DPI it is v itself. Every edge of a rectangle is scaled on its own, so that
// objects that share an edge share it on the window too.
int32_t scaled(int32_t v);
// A window pixel as the application's: the v whose pixels on the window include p, that
// is the largest v with scaled(v) <= p. A size comes back no larger than it was.
int32_t unscaled(int32_t p);
// The application's rectangle (right and bottom exclusive) in the window's pixels.
RECT device_rect(int32_t left, int32_t top, int32_t right, int32_t bottom);

// A density from the system, or from a message about it, within BASE_DPI .. DPI_MAX.
int32_t usable_dpi(uint32_t dpi);
// The density of the display the window is on, as the newest call that the running
// Windows has tells it: per window (10, 1607), per monitor (8.1), or the screen's
// single setting (7 and 8).
int32_t dpi_of_window(HWND window);
// The style of the window, which has no extended style.
const DWORD WINDOW_STYLE = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// The window frame's room around a client area at the window's scale: the rectangle
// that AdjustWindowRectEx gives for an empty client area at the origin.
RECT window_frame(void);
