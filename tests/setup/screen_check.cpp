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

const COLORREF dark_grey = RGB(128, 128, 128);

// A memory device context with the program's font of the given height (window pixels)
// selected; the font is made again only when the height changes: the probe is a
// short-lived process.
HDC font_dc(int32_t height)
{
    static HDC dc;
    static int32_t selected;
    if (!dc)
        dc = CreateCompatibleDC(nullptr);
    if (height != selected) {
        // As the win layer creates fonts: default width and weight, ANSI character set,
        // draft quality.
        HFONT font = CreateFontA(height, 0, 0, 0, 0, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DRAFT_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
        HGDIOBJ old = SelectObject(dc, font);
        if (selected)
            DeleteObject(old);
        selected = height;
    }
    return dc;
}

SIZE extent(const std::string &text, int32_t height)
{
    SIZE size = {0, 0};
    GetTextExtentPoint32A(font_dc(height), text.c_str(), (int)text.size(), &size);
    return size;
}

// The program's rectangle (right and bottom exclusive) on the window.
RECT scaled_rect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dpi)
{
    return RECT{check_scaled(left, dpi), check_scaled(top, dpi), check_scaled(right, dpi),
                check_scaled(bottom, dpi)};
}

// A text centred in a rectangle of the program's pixels, as buttons and title bars have
// it: at the window pixel of the rectangle's middle, less half its extent.
Spot centred(const std::string &text, const RECT &r, COLORREF ink, COLORREF paper, int32_t dpi)
{
    SIZE size = extent(text, check_scaled(CHECK_FONT_HEIGHT, dpi));
    return Spot{text, check_scaled(r.left + (r.right - r.left) / 2, dpi) - size.cx / 2,
                check_scaled(r.top + (r.bottom - r.top) / 2, dpi) - size.cy / 2,
                scaled_rect(r.left, r.top, r.right, r.bottom, dpi), ink, paper};
}

// A button's label at rest, in a button of x_size x y_size at (x, y).
Spot button_label(const std::string &label, int32_t x, int32_t y, int32_t x_size, int32_t y_size,
                  int32_t dpi)
{
    Spot spot = centred(label, RECT{x, y, x + x_size, y + y_size}, black, light_grey, dpi);
    spot.clip = scaled_rect(x + 1, y + 1, x + x_size - 2, y + y_size - 2, dpi);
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
std::string compare_spot(const Picture &picture, const Spot &spot, int32_t font_height)
{
    SIZE size = extent(spot.text, font_height);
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
    HDC dc = font_dc(font_height);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return "no memory for a bitmap";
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

int32_t check_scaled(int32_t v, int32_t dpi)
{
    return MulDiv(v, dpi, CHECK_BASE_DPI);
}

int32_t check_unscaled(int32_t p, int32_t dpi)
{
    // The rounded quotient is the answer or one off.
    int32_t v = MulDiv(p, CHECK_BASE_DPI, dpi);
    for (int i = 0; i < 2 && check_scaled(v, dpi) > p; i++)
        v--;
    for (int i = 0; i < 2 && check_scaled(v + 1, dpi) <= p; i++)
        v++;
    return v;
}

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
// (160 x 32), whose label moves one pixel right and down while it is pressed. The
// field's sunken frame is dark grey at its outer top left, black one pixel in, white at
// its outer bottom right; the button's frame is white at the top left and black at the
// bottom right, the other way round while it is pressed; the grey of the screen follows
// right after each.
Layout dialog_layout(const std::string &prompt, const std::string &label,
                     const std::string &nickname, bool pressed, int32_t dpi)
{
    auto sc = [dpi](int32_t v) { return check_scaled(v, dpi); };
    Layout layout = {};
    layout.font_height = sc(CHECK_FONT_HEIGHT);
    layout.spots.push_back(
        Spot{prompt, sc(120), sc(100), scaled_rect(120, 100, 360, 124, dpi), black, light_grey});
    int32_t a = extent("A", layout.font_height).cy;
    layout.spots.push_back(Spot{nickname, sc(364), sc(100 + 28 / 2) - a / 2,
                                scaled_rect(362, 102, 518, 126, dpi), black, white});
    int32_t s = pressed ? 1 : 0;
    layout.spots.push_back(button_label(label, 280 + s, 236 + s, 160, 32, dpi));
    layout.marks = {
        {"field's top left", sc(360), sc(100), dark_grey},
        {"field's inner top left", sc(361), sc(101), black},
        {"field's bottom right", sc(520) - 1, sc(128) - 1, white},
        {"screen past the field", sc(520), sc(128), light_grey},
        {"button's top left", sc(280), sc(236), pressed ? black : white},
        {"button's bottom right", sc(440) - 1, sc(268) - 1, pressed ? white : black},
        {"screen past the button", sc(440), sc(268), light_grey},
    };
    return layout;
}

// The box is as wide as its widest line, its title or its button label (the last two
// with 12 pixels to spare), plus 12, and (lines + 5) font heights + 17 high, centred.
// Inside its 2-pixel frame: the navy title bar, the font height + 4 high, with the title
// centred; right below it the box's client area with one line per font height from the
// second band on, 4 pixels in, and the button, the font height + 9 high, after an empty
// band. Those are the program's pixels, and texts are measured in them: a width on the
// window is the program's pixel it falls in.
Layout box_layout(const std::string &title, const std::string &text, const std::string &label,
                  int32_t client_width, int32_t client_height, int32_t dpi)
{
    const int32_t f = CHECK_FONT_HEIGHT;
    auto sc = [dpi](int32_t v) { return check_scaled(v, dpi); };
    int32_t font_height = sc(f);
    auto width_of = [&](const std::string &t) {
        return check_unscaled(extent(t, font_height).cx, dpi);
    };
    client_width = check_unscaled(client_width, dpi);
    client_height = check_unscaled(client_height, dpi);
    std::vector<std::string> lines = split_lines(text);
    int32_t widest = 0;
    for (const std::string &line : lines)
        widest = std::max(widest, width_of(line));
    int32_t button_width = width_of(label) + 12;
    int32_t width = std::max(widest, std::max(width_of(title) + 12, button_width)) + 12;
    int32_t height = ((int32_t)lines.size() + 5) * f + 17;
    if (width > client_width) {
        width = client_width;
        button_width = std::min(button_width, client_width - 8);
    }
    int32_t x = client_width / 2 - width / 2, y = client_height / 2 - height / 2;

    Layout layout = {};
    layout.font_height = font_height;
    RECT bar = {x + 2, y + 2, x + width - 2, y + 2 + f + 4};
    RECT shown = scaled_rect(bar.left, bar.top, bar.right, bar.bottom, dpi);
    layout.title_bar =
        Area{shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top};
    layout.spots.push_back(centred(title, bar, white, navy, dpi));
    int32_t origin_x = x + 2, origin_y = bar.bottom, inner_width = width - 4;
    for (size_t i = 0; i < lines.size(); i++) {
        int32_t top = origin_y + (int32_t)(i + 1) * f;
        layout.spots.push_back(Spot{lines[i], sc(origin_x + 4), sc(top),
                                    scaled_rect(origin_x + 4, top, origin_x + inner_width, top + f,
                                                dpi),
                                    black, light_grey});
    }
    layout.spots.push_back(button_label(label, origin_x + inner_width / 2 - button_width / 2,
                                        origin_y + ((int32_t)lines.size() + 2) * f,
                                        button_width, f + 9, dpi));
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
        std::string difference = compare_spot(picture, spot, layout.font_height);
        if (!difference.empty())
            return difference;
    }
    for (const Mark &mark : layout.marks) {
        uint32_t shown = mark.x >= 0 && mark.x < picture.width && mark.y >= 0 &&
                                 mark.y < picture.height
                             ? picture.pixels[(size_t)mark.y * picture.width + mark.x]
                             : 0xFFFFFFFF;
        if (shown != as_pixel(mark.color)) {
            char line[160];
            snprintf(line, sizeof line, "the %s at %d,%d is %06x, not %06x", mark.what,
                     (int)mark.x, (int)mark.y, (unsigned)shown, (unsigned)as_pixel(mark.color));
            return line;
        }
    }
    return std::string();
}
