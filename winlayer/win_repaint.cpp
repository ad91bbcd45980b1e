// The fatal-error path, the repaint list, font creation, OEM to ANSI conversion and
// accent folding: the basics that every part of the win layer uses.
#include <stdlib.h>
#include <string.h>

#include "events.h"
#include "log.h"
#include "scale.h"
#include "termw32.h"
#include "win_internal.h"

const char *current_call = "";
volatile LONG painting_suspended;
volatile LONG painted;
rect32 repaint_list[REPAINT_MAX];
int32_t repaint_count;

namespace {

volatile LONG fatal_entered;

}  // namespace

void win_fatal_error(const char *text)
{
    // A fault raised while the box below is up (a paint pass inside its message loop,
    // say) ends the process at once.
    if (InterlockedExchange(&fatal_entered, 1) != 0)
        ExitProcess(FATAL_EXIT_STATUS);
    reveal_window();
    flush_repaints();

    static const char prefix[] = "function ";
    static const char middle[] = " :\n";
    size_t size = sizeof prefix + strlen(current_call) + sizeof middle + strlen(text);
    char *message = (char *)malloc(size);
    const char *shown = "";
    if (message) {
        strcpy(message, prefix);
        strcat(message, current_call);
        strcat(message, middle);
        strcat(message, text);
        shown = message;
    }
    log_printf("fatal error in win layer : %s\n", shown);
    MessageBoxA(main_window, shown, "FATAL ERROR", MB_ICONWARNING | MB_OK);
    ExitProcess(FATAL_EXIT_STATUS);
}

void require_screen(void)
{
    if (!screen_top)
        win_fatal_error("no previous create_screen() call");
}

void add_repaint_rect(rect32 r)
{
    int32_t best = -1, best_count = -1;
    for (int32_t i = 0; i < repaint_count; i++) {
        const rect32 &p = repaint_list[i];
        int32_t count = (r.left >= p.left) + (r.top >= p.top) + (r.bottom <= p.bottom) +
                        (r.right <= p.right);
        if (count == 4)
            return;  // already covered
        if (count > best_count) {
            best = i;
            best_count = count;
        }
    }
    if (repaint_count < REPAINT_MAX) {
        repaint_list[repaint_count++] = r;
        return;
    }
    // Full: widen the held rectangle that shares the most edge relations with r.
    rect32 &p = repaint_list[best];
    if (r.left < p.left)
        p.left = r.left;
    if (r.top < p.top)
        p.top = r.top;
    if (r.right > p.right)
        p.right = r.right;
    if (r.bottom > p.bottom)
        p.bottom = r.bottom;
}

void mark_object_dirty(const object *obj)
{
    int32_t left = screen_top->origin_x + obj->x;
    int32_t top = screen_top->origin_y + obj->y;
    add_repaint_rect({left, top, left + obj->x_size, top + obj->y_size});
}

void request_caret_update(const object *obj)
{
    int32_t left = screen_top->origin_x + obj->x;
    int32_t top = screen_top->origin_y + obj->y;
    add_repaint_rect({left, top, left + 1, top + obj->y_size});
}

void flush_repaints(void)
{
    InterlockedExchange(&painting_suspended, 0);
    // With nothing pending no paint pass will come, so whoever waits for `painted`
    // after this flush must not wait.
    InterlockedExchange(&painted, repaint_count == 0 ? 1 : 0);
    for (int32_t i = 0; i < repaint_count; i++) {
        const rect32 &p = repaint_list[i];
        RECT r = device_rect(p.left, p.top, p.right, p.bottom);
        InvalidateRect(main_window, &r, FALSE);
    }
    repaint_count = 0;
}

HFONT create_font(const char *face, int32_t height, uint32_t style)
{
    return CreateFontA(scaled(height), 0, 0, 0, (style & FONT_BOLD) ? FW_BOLD : FW_DONTCARE,
                       (style & FONT_ITALIC) ? TRUE : FALSE,
                       (style & FONT_UNDERLINE) ? TRUE : FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DRAFT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face);
}

void font_face_name(const char *face, char *out)
{
    size_t n = strnlen(face, FONT_FACE_MAX);
    memcpy(out, face, n);
    out[n] = 0;
}

void oem_to_ansi(const char *src, char *dst, int32_t n)
{
    if (n > 0)
        OemToCharBuffA(src, dst, (DWORD)n);
}

void oem_to_ansi_string(const char *src, char *dst)
{
    size_t n = strlen(src);
    oem_to_ansi(src, dst, (int32_t)n);
    dst[n] = 0;
}

unsigned char fold_accent(unsigned char c)
{
    // Code page 850's accented letters and their plain letters; everything else,
    // ligatures and the other accented capitals included, stays as it is.
    static const struct {
        unsigned char code, plain;
    } folds[] = {
        {0x80, 'C'}, {0x81, 'u'}, {0x96, 'u'}, {0x97, 'u'}, {0xA3, 'u'}, {0x82, 'e'},
        {0x88, 'e'}, {0x89, 'e'}, {0x8A, 'e'}, {0x83, 'a'}, {0x84, 'a'}, {0x85, 'a'},
        {0x86, 'a'}, {0xA0, 'a'}, {0x87, 'c'}, {0x8B, 'i'}, {0x8C, 'i'}, {0x8D, 'i'},
        {0xA1, 'i'}, {0x8E, 'A'}, {0x8F, 'A'}, {0x90, 'E'}, {0x93, 'o'}, {0x94, 'o'},
        {0x95, 'o'}, {0xA2, 'o'}, {0x98, 'y'}, {0x99, 'O'}, {0x9A, 'U'}, {0xA4, 'n'},
        {0xA5, 'N'}, {0xE1, 's'},
    };
    for (const auto &f : folds)
        if (f.code == c)
            return f.plain;
    return c;
}
