// What the setup window shows, read from the screen, against what it should show: the
// texts of the dialog and of a message box drawn as the win layer draws them (Tahoma 24,
// clipped and opaque), and the navy title bar that only a message box has.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <string>
#include <vector>

enum {
    CHECK_FONT_HEIGHT = 24,  // the setup program's font height
};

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

// What a screen should show: the message box's title bar (all zero for none) and texts.
struct Layout {
    Area title_bar;
    std::vector<Spot> spots;
};

// The setup dialog holding `nickname` in its field, its button drawn pressed or not.
Layout dialog_layout(const std::string &prompt, const std::string &button_label,
                     const std::string &nickname, bool pressed);
// A message box over a client area of client_width x client_height.
Layout box_layout(const std::string &title, const std::string &text,
                  const std::string &button_label, int32_t client_width,
                  int32_t client_height);

// Empty when the picture shows the layout; else what differs, in one line.
std::string compare_layout(const Picture &picture, const Layout &layout);
