// What the setup window shows, read from the screen, against what it should show: the
// texts of the dialog and of a message box drawn as the win layer draws them (Tahoma 24,
// clipped and opaque), and the navy title bar that only a message box has. At another
// density than 96 DPI the layouts are those of the win layer's scaling: each place of
// the program's (96-DPI) pixels at MulDiv(v, dpi, 96), texts in a font of the scaled
// height.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <string>
#include <vector>

enum {
    CHECK_FONT_HEIGHT = 24,  // the setup program's font height
    CHECK_BASE_DPI = 96,     // the density of the program's own pixels
};

// A place of the program's pixels on a window of `dpi` (96 or more), and the program's
// pixel that a window pixel belongs to (the largest v whose place is at most p).
int32_t check_scaled(int32_t v, int32_t dpi);
int32_t check_unscaled(int32_t p, int32_t dpi);

// The window's client area as the screen shows it: 0xRRGGBB values, rows from the top.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};
bool capture_client(HWND window, Picture *picture);

struct Area {
    int32_t x, y, width, height;
};
bool operator==(const Area &a, const Area &b);

// The bounding box of the navy pixels; false when there are none.
bool find_navy(const Picture &picture, Area *found);

// A text drawn at (x, y) in colour ink, clipped to clip, which is filled with paper.
// Colours are GDI colours (RGB()); positions are in the client area.
struct Spot {
    std::string text;  // ANSI
    int32_t x, y;
    RECT clip;
    COLORREF ink, paper;
};

// One pixel of a frame, with its colour: where an object's edges stand.
struct Mark {
    const char *what;
    int32_t x, y;
    COLORREF color;
};

// What a screen should show: the message box's title bar (all zero for none), texts in
// Tahoma of font_height window pixels, and frame pixels.
struct Layout {
    Area title_bar;
    std::vector<Spot> spots;
    int32_t font_height = CHECK_FONT_HEIGHT;
    std::vector<Mark> marks;
};

// The setup dialog holding `nickname` in its field, its button drawn pressed or not.
Layout dialog_layout(const std::string &prompt, const std::string &button_label,
                     const std::string &nickname, bool pressed,
                     int32_t dpi = CHECK_BASE_DPI);
// A message box over a client area of client_width x client_height window pixels.
Layout box_layout(const std::string &title, const std::string &text,
                  const std::string &button_label, int32_t client_width,
                  int32_t client_height, int32_t dpi = CHECK_BASE_DPI);

// Empty when the picture shows the layout; else what differs, in one line.
std::string compare_layout(const Picture &picture, const Layout &layout);
