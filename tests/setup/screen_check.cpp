// The setup window's expected layouts, and the comparison with what the screen shows.
#include "screen_check.h"

#include <stdio.h>

#include <algorithm>

namespace {

const COLORREF black = RGB(0, 0, 0);
const COLORREF white = RGB(255, 255, 255);
const COLORREF light_grey = RGB(192, 192, 192);
const COLORREF navy = RGB(0, 0, 128);

uint32_t as_pixel(COLORREF c)
{
    return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c);
}

// A memory device context with the program's font selected, made once: the probe is a
// short-lived process.
HDC font_dc()
{
    static HDC dc;
    if (!dc) {
        dc = CreateCompatibleDC(nullptr);
        // As the win layer creates fonts: default width and weight, ANSI character set,
        // draft quality.
        HFONT font = CreateFontA(CHECK_FONT_HEIGHT, 0, 0, 0, 0, FALSE, FALSE, FALSE,
                                 ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 DRAFT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
        SelectObject(dc, font);
    }
    return dc;
}

SIZE extent(const std::string &text)
{
    SIZE size = {0, 0};
    GetTextExtentPoint32A(font_dc(), text.c_str(), (int)text.size(), &size);
    return size;
}

// A text centred in a rectangle, as buttons and title bars have it.
Spot centred(const std::string &text, const RECT &r, COLORREF ink, COLORREF paper)
{
    SIZE size = extent(text);
    return Spot{text, r.left + (r.right - r.left) / 2 - size.cx / 2,
                r.top + (r.bottom - r.top) / 2 - size.cy / 2, r, ink, paper};
}

// A button's label at rest, in a button of x_size x y_size at (x, y).
Spot button_label(const std::string &label, int32_t x, int32_t y, int32_t x_size, int32_t y_size)
{
    Spot spot = centred(label, RECT{x, y, x + x_size, y + y_size}, black, light_grey);
    spot.clip = RECT{x + 1, y + 1, x + x_size - 2, y + y_size - 2};
    return spot;
}

std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// Where the picture differs from the spot's text as GDI draws it, compared over the
// part of the text's extent that lies inside the clip rectangle (frames and focus marks
// stay outside it). Empty when they agree.
std::string compare_spot(const Picture &picture, const Spot &spot)
{
    SIZE size = extent(spot.text);
    RECT box = {std::max(spot.x, (int32_t)spot.clip.left), std::max(spot.y, (int32_t)spot.clip.top),
                std::min(spot.x + (int32_t)size.cx, (int32_t)spot.clip.right),
                std::min(spot.y + (int32_t)size.cy, (int32_t)spot.clip.bottom)};
    int32_t w = box.right - box.left, h = box.bottom - box.top;
    if (w <= 0 || h <= 0)
        return std::string();
    if (box.left < 0 || box.top < 0 || box.right > picture.width || box.bottom > picture.height)
        return "\"" + spot.text + "\" lies outside the window";
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(font_dc(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return "no memory for a bitmap";
    HDC dc = font_dc();
    HGDIOBJ old = SelectObject(dc, bitmap);
    SetTextColor(dc, spot.ink);
    SetBkColor(dc, spot.paper);
    RECT clip = {spot.clip.left - box.left, spot.clip.top - box.top, spot.clip.right - box.left,
                 spot.clip.bottom - box.top};
    ExtTextOutA(dc, spot.x - box.left, spot.y - box.top, ETO_CLIPPED | ETO_OPAQUE, &clip,
                spot.text.c_str(), (UINT)spot.text.size(), nullptr);
    GdiFlush();
    const uint32_t *drawn = (const uint32_t *)bits;
    int32_t differing = 0;
    for (int32_t y = 0; y < h; y++) {
        for (int32_t x = 0; x < w; x++) {
            uint32_t shown = picture.pixels[(size_t)(box.top + y) * picture.width + box.left + x];
            differing += shown != (drawn[(size_t)y * w + x] & 0xFFFFFF);
        }
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    if (differing == 0)
        return std::string();
    char where[96];
    snprintf(where, sizeof where, "\" at %d,%d differs in %d of %d pixels", (int)spot.x,
             (int)spot.y, (int)differing, (int)(w * h));
    return "\"" + spot.text + where;
}

}  // namespace

bool operator==(const Area &a, const Area &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool capture_client(HWND window, Picture *picture)
{
    RECT client;
    POINT origin = {0, 0};
    if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin))
        return false;
    int32_t w = client.right, h = client.bottom;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);
        const uint32_t *p = (const uint32_t *)bits;
        picture->width = w;
        picture->height = h;
        picture->pixels.assign(p, p + (size_t)w * h);
        for (uint32_t &pixel : picture->pixels)
            pixel &= 0xFFFFFF;
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bitmap != nullptr;
}

bool find_navy(const Picture &picture, Area *found)
{
    int32_t left = picture.width, top = picture.height, right = -1, bottom = -1;
    for (int32_t y = 0; y < picture.height; y++) {
        for (int32_t x = 0; x < picture.width; x++) {
            if (picture.pixels[(size_t)y * picture.width + x] != as_pixel(navy))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return false;
    *found = Area{left, top, right - left + 1, bottom - top + 1};
    return true;
}

// The prompt at 120, 100 (240 x 24), the field at 360, 100 (160 x 28) whose text stands
// 4 pixels in and is centred in height by the height of "A", the button at 280, 236
// (160 x 32), whose label moves one pixel right and down while it is pressed.
Layout dialog_layout(const std::string &prompt, const std::string &label,
                     const std::string &nickname, bool pressed)
{
    Layout layout = {};
    layout.spots.push_back(Spot{prompt, 120, 100, RECT{120, 100, 360, 124}, black, light_grey});
    int32_t a = extent("A").cy;
    layout.spots.push_back(
        Spot{nickname, 364, 100 + 28 / 2 - a / 2, RECT{362, 102, 518, 126}, black, white});
    int32_t s = pressed ? 1 : 0;
    layout.spots.push_back(button_label(label, 280 + s, 236 + s, 160, 32));
    return layout;
}

// The box is as wide as its widest line, its title or its button label (the last two
// with 12 pixels to spare), plus 12, and (lines + 5) font heights + 17 high, centred.
// Inside its 2-pixel frame: the navy title bar, the font height + 4 high, with the title
// centred; right below it the box's client area with one line per font height from the second
// band on, 4 pixels in, and the button, the font height + 9 high, after an empty band.
Layout box_layout(const std::string &title, const std::string &text, const std::string &label,
                  int32_t client_width, int32_t client_height)
{
    const int32_t f = CHECK_FONT_HEIGHT;
    std::vector<std::string> lines = split_lines(text);
    int32_t widest = 0;
    for (const std::string &line : lines)
        widest = std::max(widest, (int32_t)extent(line).cx);
    int32_t button_width = extent(label).cx + 12;
    int32_t width = std::max(widest, std::max((int32_t)extent(title).cx + 12, button_width)) + 12;
    int32_t height = ((int32_t)lines.size() + 5) * f + 17;
    if (width > client_width) {
        width = client_width;
        button_width = std::min(button_width, client_width - 8);
    }
    int32_t x = client_width / 2 - width / 2, y = client_height / 2 - height / 2;

    Layout layout = {};
    RECT bar = {x + 2, y + 2, x + width - 2, y + 2 + f + 4};
    layout.title_bar = Area{bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top};
    layout.spots.push_back(centred(title, bar, white, navy));
    int32_t origin_x = x + 2, origin_y = bar.bottom, inner_width = width - 4;
    for (size_t i = 0; i < lines.size(); i++) {
        int32_t top = origin_y + (int32_t)(i + 1) * f;
        layout.spots.push_back(Spot{lines[i], origin_x + 4, top,
                                    RECT{origin_x + 4, top, origin_x + inner_width, top + f},
                                    black, light_grey});
    }
    layout.spots.push_back(button_label(label, origin_x + inner_width / 2 - button_width / 2,
                                        origin_y + ((int32_t)lines.size() + 2) * f,
                                        button_width, f + 9));
    return layout;
}

std::string compare_layout(const Picture &picture, const Layout &layout)
{
    Area navy_area = {0, 0, 0, 0};
    bool any = find_navy(picture, &navy_area);
    if (!(navy_area == layout.title_bar)) {
        char line[128];
        if (any)
            snprintf(line, sizeof line, "a title bar %dx%d+%d+%d where %dx%d+%d+%d belongs",
                     (int)navy_area.width, (int)navy_area.height, (int)navy_area.x,
                     (int)navy_area.y, (int)layout.title_bar.width,
                     (int)layout.title_bar.height, (int)layout.title_bar.x,
                     (int)layout.title_bar.y);
        else
            snprintf(line, sizeof line, "no title bar where %dx%d+%d+%d belongs",
                     (int)layout.title_bar.width, (int)layout.title_bar.height,
                     (int)layout.title_bar.x, (int)layout.title_bar.y);
        if (layout.title_bar.width == 0)
            snprintf(line, sizeof line, "a message box is shown");
        return line;
    }
    for (const Spot &spot : layout.spots) {
        std::string difference = compare_spot(picture, spot);
        if (!difference.empty())
            return difference;
    }
    return std::string();
}
