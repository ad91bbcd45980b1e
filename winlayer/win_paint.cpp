// The paint pass: every screen and its objects, front to back, in the look of a classic
// grey dialog, and the caret of the focused edit field at the end of each pass.
//
// Places and sizes are the application's pixels; each drawing call scales them as it
// meets the device context (scale.h). A one-pixel line is as thick as one application
// pixel is on the window, and a text stands where its application place is on the
// window, offset by its own extent, which is the window's pixels already: the font is
// made at the window's scale.
#include <stdlib.h>
#include <string.h>

#include "events.h"
#include "scale.h"
#include "termw32.h"
#include "win_internal.h"

namespace {

// Paints from the top down: paint_screen walks the screens from the topmost one, and
// paint_one_screen draws a screen's objects before the screen's own surface. What has been drawn
// is cut out of the clip region, so whatever is painted later cannot overwrite it, and the walk
// ends once nothing is left to paint. The drawing routines rely on the font that select_font has
// put into the context and on the shared pens, so create_pens has to run before the first pass.
// One pass_fonts value travels through the whole pass and holds at most one created font, released
// at the end. The scroll bar's thumb is computed apart from its drawing, in scroll_thumb_geometry.
const COLORREF text_color = RGB(0, 0, 0);
const COLORREF dark_grey = RGB(128, 128, 128);
const COLORREF light_grey = RGB(192, 192, 192);
const COLORREF pale_grey = RGB(224, 224, 224);
const COLORREF white = RGB(255, 255, 255);
const COLORREF navy = RGB(0, 0, 128);

enum { INK_BLACK, INK_DARK, INK_LIGHT, INK_PALE, INK_WHITE, INK_COUNT };

// The lines' colours, and the pen of the check box's tick, the one slanted line.
HBRUSH inks[INK_COUNT];
HPEN tick_pen;

// A stroke: an ink and three points, x then y of each. A coordinate below 0 counts from
// the far edge (-1 is the last column or row). Bytes are enough for both: a frame is a
// few pixels deep.
struct stroke {
    int8_t ink;
    int8_t points[6];
};

struct frame_style {
    int8_t count;
    stroke strokes[4];
};

const frame_style FRAME_RAISED_BUTTON = {3,
                                         {{INK_WHITE, 0, -2, 0, 0, -2, 0},
                                          {INK_DARK, 1, -2, -2, -2, -2, 1},
                                          {INK_BLACK, 0, -1, -1, -1, -1, 0}}};
const frame_style FRAME_PRESSED_BUTTON = {3,
                                          {{INK_BLACK, 0, -2, 0, 0, -2, 0},
                                           {INK_DARK, 1, -2, 1, 1, -2, 1},
                                           {INK_WHITE, 0, -1, -1, -1, -1, 0}}};
const frame_style FRAME_SUNKEN = {4,
                                  {{INK_DARK, 0, -2, 0, 0, -2, 0},
                                   {INK_BLACK, 1, -3, 1, 1, -3, 1},
                                   {INK_PALE, 1, -2, -2, -2, -2, 1},
                                   {INK_WHITE, 0, -1, -1, -1, -1, 0}}};
const frame_style FRAME_RAISED_PANEL = {4,
                                        {{INK_PALE, 0, -2, 0, 0, -2, 0},
                                         {INK_WHITE, 1, -3, 1, 1, -3, 1},
                                         {INK_DARK, 1, -2, -2, -2, -2, 1},
                                         {INK_BLACK, 0, -1, -1, -1, -1, 0}}};

// What one pass has selected into the device context.
struct pass_fonts {
    font_spec selected;  // all zero until the first selection
    HFONT created;       // the font created last, deleted when replaced
    HGDIOBJ original;    // what the context held before the first selection
    // True once a font has been selected; until then original holds nothing that could be
    // restored.
    bool any;
};

// With a size of 20, -1 becomes 19 and -2 becomes 18, while 0 and above pass through unchanged.
int32_t resolve(int32_t v, int32_t size)
{
    return v >= 0 ? v : size + v;
}

// The pixels from a to b on one axis, b left out as a drawn line leaves its end out,
// whichever way the line runs: first .. last, last below first when there are none.
void span(int32_t a, int32_t b, int32_t *first, int32_t *last)
{
    *first = a <= b ? a : b + 1;
    *last = a <= b ? b - 1 : a;
}

// A one-pixel line of the application's pixels from (x1, y1) to (x2, y2), across or
// down, its end point left out: the pixels of a line that the system draws with a pen
// one pixel wide, each as large as the window's scale makes it.
void line(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int ink)
{
    int32_t left = x1, right = x1, top = y1, bottom = y1;
    if (y1 == y2)
        span(x1, x2, &left, &right);
    else
        span(y1, y2, &top, &bottom);
    if (right < left || bottom < top)
        return;
    RECT r = device_rect(left, top, right + 1, bottom + 1);
    FillRect(dc, &r, inks[ink]);
}

void draw_frame(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, const frame_style &style)
{
    for (int i = 0; i < style.count; i++) {
        const stroke &s = style.strokes[i];
        POINT p[4];
        for (int k = 0; k < 3; k++)
            p[k] = {x + resolve(s.points[2 * k], w), y + resolve(s.points[2 * k + 1], h)};
        // Each leg leaves its end out and the next one starts there; a last leg one
        // pixel long draws the third point.
        p[3] = {p[2].x + 1, p[2].y};
        for (int k = 0; k < 3; k++)
            line(dc, p[k].x, p[k].y, p[k + 1].x, p[k + 1].y, s.ink);
    }
}

void dot(HDC dc, int32_t x, int32_t y)
{
    line(dc, x, y, x + 1, y, INK_BLACK);
}

// Every other pixel of the outline from (x+2, y+2) to (x+w-2, y+h-2), once around
// clockwise from the top-left corner; the alternation runs on around the corners.
void draw_dotted_rect(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h)
{
    int32_t x0 = x + 2, y0 = y + 2, x1 = x + w - 2, y1 = y + h - 2;
    if (x1 < x0 || y1 < y0)
        return;
    bool on = true;
    auto visit = [&](int32_t px, int32_t py) {
        if (on)
            dot(dc, px, py);
        on = !on;
    };
    for (int32_t px = x0; px <= x1; px++)
        visit(px, y0);
    for (int32_t py = y0 + 1; py <= y1; py++)
        visit(x1, py);
    if (y1 > y0)
        for (int32_t px = x1 - 1; px >= x0; px--)
            visit(px, y1);
    if (x1 > x0)
        for (int32_t py = y1 - 1; py > y0; py--)
            visit(x0, py);
}

void fill_device_rect(HDC dc, const RECT &r, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void fill_rect(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, COLORREF color)
{
    fill_device_rect(dc, device_rect(x, y, x + w, y + h), color);
}

// A text clipped to the application's rectangle `clip`, whose area is first filled with
// the background. It starts at the window pixel of the application's point (x, y), less
// `back` of the window's pixels: half of the text's extent centres it on the point.
void text_in_rect(HDC dc, int32_t x, int32_t y, SIZE back, const rect32 &clip, const char *text,
                  int32_t n, COLORREF fore, COLORREF paper)
{
    COLORREF old_fore = SetTextColor(dc, fore);
    COLORREF old_back = SetBkColor(dc, paper);
    RECT r = device_rect(clip.left, clip.top, clip.right, clip.bottom);
    ExtTextOutA(dc, scaled(x) - back.cx, scaled(y) - back.cy, ETO_CLIPPED | ETO_OPAQUE, &r, text,
                (UINT)(n < 0 ? 0 : n), nullptr);
    SetTextColor(dc, old_fore);
    SetBkColor(dc, old_back);
}

SIZE extent(HDC dc, const char *text, int32_t n)
{
    // Preset to zero so that a failed measurement yields an empty size instead of stray values.
    SIZE s = {0, 0};
    GetTextExtentPoint32A(dc, text, n, &s);
    return s;
}

// A heap copy of n bytes converted to ANSI, or null when none can be had.
char *ansi_copy(const char *text, int32_t n)
{
    // The extra byte holds the closing zero, so an empty text also gets a real block; the caller
    // frees it.
    char *copy = (char *)malloc((size_t)n + 1);
    if (!copy)
        return nullptr;
    oem_to_ansi(text, copy, n);
    copy[n] = 0;
    return copy;
}

// Keeps a single created font alive and replaces it only when face, height or style differ; faces
// are compared without regard to case. Consecutive objects with the same font thus cost no new GDI
// font.
void select_font(HDC dc, pass_fonts &pf, const font_spec &want)
{
    // The colour does not take part: it is set for each text drawn.
    if (pf.any && _strnicmp(pf.selected.face, want.face, FONT_FACE_MAX + 1) == 0 &&
        pf.selected.height == want.height && pf.selected.style == want.style)
        return;
    // The original font goes back in first, because a font still selected into a context cannot be
    // deleted.
    if (pf.any)
        SelectObject(dc, pf.original);
    if (pf.created)
        DeleteObject(pf.created);
    char face[FONT_FACE_MAX + 1];
    font_face_name(want.face, face);
    pf.created = create_font(face, want.height, want.style);
    HGDIOBJ previous = SelectObject(dc, pf.created);
    // Later changes have just reselected the original, so recording it at the first selection is
    // enough.
    if (!pf.any)
        pf.original = previous;
    pf.any = true;
    pf.selected = want;
}

void draw_text_object(HDC dc, const object *o, int32_t x, int32_t y)
{
    const char *text = o->text ? o->text : "";
    int32_t n = (int32_t)strlen(text);
    char *ansi = ansi_copy(text, n);
    if (!ansi)
        return;
    text_in_rect(dc, x, y, {0, 0}, {x, y, x + o->x_size, y + o->y_size}, ansi, n, o->font.color,
                 light_grey);
    free(ansi);
}

void draw_edit(HDC dc, const object *o, int32_t x, int32_t y)
{
    int32_t w = o->x_size, h = o->y_size;
    char *shown = (char *)malloc((size_t)o->text_length + 1);
    if (!shown)
        return;
    memcpy(shown, o->buffer, (size_t)o->text_length);
    if (o->password)
        for (int32_t i = 0; i < o->text_length; i++)
            if (shown[i] != ' ')
                shown[i] = '*';
    oem_to_ansi(shown, shown, o->text_length);
    int32_t a = extent(dc, "A", 1).cy;
    int32_t from = o->scroll_x < o->text_length ? o->scroll_x : o->text_length;
    text_in_rect(dc, x + 4, y + h / 2, {0, a / 2}, {x + 2, y + 2, x + w - 2, y + h - 2},
                 shown + from, o->text_length - from, o->font.color, white);
    free(shown);
    draw_frame(dc, x, y, w, h, FRAME_SUNKEN);
}

void draw_button(HDC dc, const screen *s, const object *o, int32_t x, int32_t y)
{
    int32_t w = o->x_size, h = o->y_size;
    int32_t d = o->pressed ? 1 : 0;  // a pressed label sits one pixel lower and right
    const char *label = o->text ? o->text : "";
    int32_t n = (int32_t)strlen(label);
    char *ansi = ansi_copy(label, n);
    if (ansi) {
        SIZE c = extent(dc, ansi, n);
        text_in_rect(dc, x + d + w / 2, y + d + h / 2, {c.cx / 2, c.cy / 2},
                     {x + d + 1, y + d + 1, x + d + w - 2, y + d + h - 2}, ansi, n, o->font.color,
                     light_grey);
        free(ansi);
    }
    draw_frame(dc, x, y, w, h, o->pressed ? FRAME_PRESSED_BUTTON : FRAME_RAISED_BUTTON);
    if (s->focus == o)
        draw_dotted_rect(dc, x + d, y + d, w - 2, h - 2);
}

void draw_checkbox(HDC dc, const screen *s, const object *o, int32_t x, int32_t y)
{
    int32_t b = o->box_size, w = o->x_size, h = o->y_size;
    draw_frame(dc, x, y, b, h, FRAME_SUNKEN);
    fill_rect(dc, x + 2, y + 2, b - 4, h - 4, white);
    if (o->checked) {
        // H/4 strokes, each one pixel lower, make a thick tick: drawn in the window's
        // pixels, so that it is as thick at every scale.
        RECT square = device_rect(x, y, x + b, y + h);
        int32_t sx = square.left, sy = square.top;
        int32_t sb = square.right - square.left, sh = square.bottom - square.top;
        int32_t two = scaled(2);
        HGDIOBJ old = SelectObject(dc, tick_pen);
        for (int32_t i = 0; i < sh / 4; i++) {
            POINT p[3] = {{sx + scaled(3), sy + sh / 2 - sh / 8 + i},
                          {sx + 2 * sb / 5, sy + sh - 1 + i - sh / 4},
                          {sx + sb - two, sy + i + two}};
            Polyline(dc, p, 3);
        }
        SelectObject(dc, old);
    }
    const char *label = o->text ? o->text : "";
    int32_t n = (int32_t)strlen(label);
    char *ansi = ansi_copy(label, n);
    if (ansi) {
        int32_t a = extent(dc, "A", 1).cy;
        text_in_rect(dc, x + b + 4, y + h / 2, {0, a / 2}, {x + b, y, x + w, y + h}, ansi, n,
                     text_color, light_grey);
        free(ansi);
    }
    if (s->focus == o)
        draw_dotted_rect(dc, x + b - 1, y - 1, w - b + 2, h + 2);
}

void draw_list_row(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height,
                   const char *line, int32_t n, bool highlighted, bool cursor)
{
    text_in_rect(dc, x, y, {0, 0}, {x, y, x + width, y + height}, line, n,
                 highlighted ? white : text_color, highlighted ? text_color : white);
    if (cursor)
        draw_dotted_rect(dc, x - 2, y - 2, width + 3, height + 3);
}

// Draws the visible rows first to last, reading them one at a time from the list's records into a
// single buffer. A record is a header of LIST_HEADER bytes, whose last byte is the mark, followed
// by the text.
void draw_list_rows(HDC dc, const screen *s, object *o, int32_t x, int32_t y, int32_t first,
                    int32_t last)
{
    int32_t room = o->line_width + LIST_HEADER;
    char *row = (char *)malloc((size_t)room + 1);
    // win_fatal_error ends the process, so row is not null below.
    if (!row)
        win_fatal_error("out of stack space");
    int32_t count = vm_list_count(&o->records);
    for (int32_t r = first; r <= last && r < o->rows; r++) {
        int32_t n = o->top_line + r;
        int32_t copied = 0;
        if (n >= 1 && n <= count) {
            if (vm_list_get(&o->records, n, row, room, &copied) != 0)
                win_fatal_error("cannot retrieve virtual memory block (2)");
        }
        // Blanks whatever the record did not supply, so short lines and rows past the end of the
        // list erase older text.
        memset(row + copied, ' ', (size_t)(room - copied));
        // Without a complete header the mark byte may hold the blank just written, which is not
        // zero and would read as a mark.
        if (copied < LIST_HEADER)
            row[LIST_HEADER - 1] = 0;
        if (!o->multi_mark)
            row[LIST_HEADER - 1] = (n >= 1 && n <= count && n == o->selected_line) ? 1 : 0;
        bool highlighted = o->multi_mark ? row[LIST_HEADER - 1] != 0 : n == o->selected_line;
        // The cursor outline needs the focus as well, so a list without it shows its highlighted
        // lines but no cursor.
        bool cursor = s->focus == o && n == o->cursor_line && o->show_cursor;
        oem_to_ansi(row + LIST_HEADER, row + LIST_HEADER, o->line_width);
        draw_list_row(dc, x + 2, y + 2 + r * o->row_height, o->x_size - o->scrollbar_width - 4,
                      o->row_height, row + LIST_HEADER, o->line_width, highlighted, cursor);
    }
    free(row);
}

// Seven, five, three and one pixels: a triangle pointing up (-1) or down (+1).
void draw_arrow(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, int direction)
{
    int32_t cx = x + w / 2, y0 = y + h / 2 - direction;
    for (int32_t k = 0; k < 4; k++) {
        int32_t yk = y0 + k * direction;
        if (yk > y + h - 1)
            yk = y + h - 1;
        int32_t from = cx - 3 + k, to = cx + 4 - k;
        line(dc, from > x ? from : x, yk, to < x + w - 1 ? to : x + w - 1, yk, INK_BLACK);
    }
}

void draw_list_frame(HDC dc, const object *o, int32_t x, int32_t y)
{
    int32_t w = o->x_size, h = o->y_size;
    draw_frame(dc, x, y, w, h, FRAME_SUNKEN);
    int32_t s = o->scrollbar_width, r = o->arrow_height;
    // A width below 4 has no room for the two-pixel borders on both sides, and 0 means that the
    // list has no scroll bar.
    if (s < 4)
        return;
    // Left edge of the button faces; the bar itself begins two pixels before it. With w = 100 and
    // s = 16 the bar covers columns 82 to 97, right up to the sunken frame.
    int32_t sx = x + w - s;
    draw_frame(dc, sx - 2, y + 2, s, r, FRAME_RAISED_PANEL);
    fill_rect(dc, sx, y + 4, s - 4, r - 4, light_grey);
    draw_arrow(dc, sx, y + 4, s - 4, r - 4, -1);
    draw_frame(dc, sx - 2, y + h - r - 2, s, r, FRAME_RAISED_PANEL);
    fill_rect(dc, sx, y + h - r, s - 4, r - 4, light_grey);
    draw_arrow(dc, sx, y + h - r, s - 4, r - 4, 1);

    thumb_geometry t = scroll_thumb_geometry(x, y, w, h, s, r, o->top_line,
                                             vm_list_count(&o->records), o->rows);
    int32_t thumb_top = t.track_top + t.offset;
    draw_frame(dc, t.x, thumb_top, t.width, t.length, FRAME_RAISED_PANEL);
    fill_rect(dc, t.x + 2, thumb_top + 2, t.width - 4, t.length - 4, light_grey);
    // This strip and the one below the thumb fill the rest of the track without touching the
    // thumb, so nothing is painted twice there and a moved thumb leaves no trace.
    fill_rect(dc, sx - 2, y + r + 2, s, t.offset, pale_grey);
    int32_t below = thumb_top + t.length;
    fill_rect(dc, sx - 2, below, s, (y + h - r - 2) - below, pale_grey);
}

// Limits the reading of records to the rows that the paint rectangle reaches. With y = 100 and
// rows of 16 pixels, a rectangle from 140 to 170 gives rows 2 to 4. The frame and scroll bar are
// drawn in full, and the clip region trims them.
void draw_list(HDC dc, const screen *s, object *o, int32_t x, int32_t y, const RECT *paint)
{
    int32_t first = 0, last = o->rows - 1;
    if (paint->top > y + 2)
        first = (paint->top - y - 2) / o->row_height;
    // A rectangle that merely touches the lower border can compute a row past the end: with 5 rows
    // of 16 at y = 100, a top of 184 gives 5, which is cut to 4.
    if (first > o->rows - 1)
        first = o->rows - 1;
    if (paint->bottom < y + o->y_size - 2)
        last = (paint->bottom - y - 2) / o->row_height;
    if (last < 0)
        last = 0;
    draw_list_rows(dc, s, o, x, y, first, last);
    draw_list_frame(dc, o, x, y);
}

void draw_bitmap(HDC dc, const object *o, int32_t x, int32_t y)
{
    // The picture is the application's pixels: at a larger scale each becomes a block.
    RECT r = device_rect(x, y, x + o->x_size, y + o->y_size);
    if (o->has_image)
        StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, o->bitmap_dc, 0, 0,
                   o->x_size, o->y_size, SRCCOPY);
}

// Expects x and y in client coordinates and the object's font already selected; only the list
// looks at the paint rectangle.
void draw_object(HDC dc, const screen *s, object *o, int32_t x, int32_t y, const RECT *paint)
{
    switch (o->kind) {
    case OBJ_TEXT:
        draw_text_object(dc, o, x, y);
        break;
    case OBJ_EDIT:
        draw_edit(dc, o, x, y);
        break;
    case OBJ_BUTTON:
        draw_button(dc, s, o, x, y);
        break;
    case OBJ_CHECKBOX:
        draw_checkbox(dc, s, o, x, y);
        break;
    case OBJ_LIST:
        draw_list(dc, s, o, x, y, paint);
        break;
    case OBJ_BITMAP:
        draw_bitmap(dc, o, x, y);
        break;
    }
}

void draw_screen_frame(HDC dc, const screen *s)
{
    int32_t x = s->x, y = s->y, w = s->x_size, h = s->y_size, t = s->title_height;
    if (t != 0) {
        int32_t n = (int32_t)strlen(s->title);
        SIZE c = extent(dc, s->title, n);
        text_in_rect(dc, x + 2 + (w - 4) / 2, y + 2 + t / 2, {c.cx / 2, c.cy / 2},
                     {x + 2, y + 2, x + w - 2, y + 2 + t}, s->title, n, white, navy);
    }
    draw_frame(dc, x, y, w, h, FRAME_RAISED_PANEL);
    fill_rect(dc, x + 2, y + t + 2, w - 4, h - t - 4, light_grey);
}

// Skips what lies wholly outside the paint rectangle; touching edges count as meeting.
bool meets(const RECT *paint, int32_t left, int32_t top, int32_t width, int32_t height)
{
    // With the paint area starting at 50, an object at 10 that is 40 wide still counts; the price
    // is some clipped drawing, not a missed object.
    return !(left > paint->right || left + width < paint->left || top > paint->bottom ||
             top + height < paint->top);
}

bool exclude(HDC dc, int32_t left, int32_t top, int32_t width, int32_t height)
{
    RECT r = device_rect(left, top, left + width, top + height);
    return ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom) == NULLREGION;
}

void place_edit_caret(HDC dc, pass_fonts &pf, const screen *s, const object *o)
{
    select_font(dc, pf, o->font);
    char image[EDIT_LENGTH_MAX];
    edit_display_image(o, image);
    oem_to_ansi(image, image, o->length);
    int32_t a = extent(dc, "A", 1).cy;
    int32_t n = o->cursor_col - o->scroll_x;
    int32_t cw = n > 0 ? extent(dc, image + o->scroll_x, n).cx : 0;
    set_caret(scaled(s->origin_x + o->x + 4) + cw,
              scaled(s->origin_y + o->y + o->y_size / 2) - a / 2, a);
}

// Draws one screen's objects, then its frame or background, over `area`, the
// application's pixels of `paint`, the window's pixels to paint. Returns true once the
// whole area to paint is covered.
bool paint_one_screen(HDC dc, pass_fonts &pf, const screen *s, const RECT *area,
                      const RECT *paint)
{
    object *o = s->first_object;
    for (int32_t i = 0; i < s->object_count; i++, o = o->next) {
        if (o->hidden)
            continue;
        int32_t left = s->origin_x + o->x, top = s->origin_y + o->y;
        if (!meets(area, left, top, o->x_size, o->y_size))
            continue;
        select_font(dc, pf, o->font);
        draw_object(dc, s, o, left, top, area);
        if (exclude(dc, left, top, o->x_size, o->y_size))
            return true;
    }
    // The bottom screen is the whole client area, to the window's last pixel, which
    // the screen's size at the window's scale may fall a pixel short of.
    if (!s->next) {
        fill_device_rect(dc, *paint, light_grey);
        return true;
    }
    if (!meets(area, s->x, s->y, s->x_size, s->y_size))
        return false;
    select_font(dc, pf, s->title_font);
    draw_screen_frame(dc, s);
    return exclude(dc, s->x, s->y, s->x_size, s->y_size);
}

}  // namespace

void create_inks(void)
{
    const COLORREF colors[INK_COUNT] = {text_color, dark_grey, light_grey, pale_grey, white};
    for (int i = 0; i < INK_COUNT; i++)
        inks[i] = CreateSolidBrush(colors[i]);
    tick_pen = CreatePen(PS_SOLID, 1, text_color);
}

void delete_inks(void)
{
    for (int i = 0; i < INK_COUNT; i++) {
        if (inks[i])
            DeleteObject(inks[i]);
        inks[i] = nullptr;
    }
    if (tick_pen)
        DeleteObject(tick_pen);
    tick_pen = nullptr;
}

void paint_screen(HDC dc, const RECT *paint)
{
    if (painting_suspended)
        return;
    SetTextColor(dc, text_color);
    SetBkColor(dc, light_grey);
    pass_fonts pf = {};
    // The application's pixels that the area to paint touches, wholly or in part.
    RECT area = {unscaled(paint->left), unscaled(paint->top), unscaled(paint->right - 1) + 1,
                 unscaled(paint->bottom - 1) + 1};
    for (const screen *s = screen_top; s; s = s->next)
        if (paint_one_screen(dc, pf, s, &area, paint))
            break;
    // The caret is placed on every pass, also when the field lies outside the area.
    const screen *top = screen_top;
    if (top && top->focus && top->focus->kind == OBJ_EDIT && !top->focus->hidden)
        place_edit_caret(dc, pf, top, top->focus);
    else
        hide_caret();
    if (pf.any)
        SelectObject(dc, pf.original);
    if (pf.created)
        DeleteObject(pf.created);
    InterlockedExchange(&painted, 1);
}

// Thumb length follows the share of lines visible, and its offset the share scrolled past. With h
// = 164, r = 16, 40 lines and 10 rows, the track is 128 and the thumb 32 long; top_line 16 gives
// an offset of 15 * 96 / 30 = 48, and the last position, 31, gives 96, the end of the track.
thumb_geometry scroll_thumb_geometry(int32_t x, int32_t y, int32_t w, int32_t h, int32_t s,
                                     int32_t r, int32_t top_line, int32_t line_count,
                                     int32_t rows)
{
    thumb_geometry t;
    t.x = x + w - s - 2;
    t.track_top = y + r + 2;
    t.width = s;
    t.track_length = h - 2 * r - 4;
    int32_t l = t.track_length;
    // The product is formed in 64 bits so that long lists cannot overflow it. An empty list gets a
    // thumb as long as the track, and so, through the cut below, does one with fewer lines than
    // rows.
    t.length = line_count > 0 ? (int32_t)((int64_t)l * rows / line_count) : l;
    // Keeps room for the thumb's two-pixel borders however long the list grows.
    if (t.length < 4)
        t.length = 4;
    if (t.length > l)
        t.length = l;  // last, so a track shorter than 4 gives a thumb as long as it
    // The comparison also keeps the divisor above 0; when everything fits, the thumb stays at the
    // top.
    t.offset = line_count > rows ? (int32_t)((int64_t)(top_line - 1) * (l - t.length) /
                                             (line_count - rows))
                                 : 0;
    if (t.offset < 0)
        t.offset = 0;
    // A top_line beyond the last full page would otherwise push the thumb over the lower arrow
    // button.
    if (t.offset > l - t.length)
        t.offset = l - t.length;
    return t;
}
