// The message box: a nested screen sized to the message, centred in the window, with a
// text object per line and one button, shown until the user acknowledges it.
#include <stdlib.h>
#include <string.h>

#include "accessible.h"
#include "main_window.h"
#include "win_internal.h"

namespace {

enum {
    FIRST_LINE_ID = 100,  // on the box's own screen, so never the application's ids
    BUTTON_ID = 10,
};

char *ansi_copy(const char *text)
{
    char *copy = (char *)malloc(strlen(text) + 1);
    if (!copy)
        win_fatal_error("message_box() : out of stack space");
    oem_to_ansi_string(text, copy);
    return copy;
}

void system_box(const char *title, const char *text)
{
    char *ansi_title = ansi_copy(title);
    char *ansi_text = ansi_copy(text);
    MessageBoxA(main_window, ansi_text, ansi_title, MB_OK);
    free(ansi_text);
    free(ansi_title);
}

int32_t count_lines(const char *text)
{
    int32_t n = 1;
    for (const char *p = text; *p; p++)
        n += *p == '\n';
    return n;
}

// The widest line; the texts stay in the OEM code page, which measuring converts.
int32_t widest_line(const char *text)
{
    int32_t widest = 0;
    for (const char *line = text;;) {
        const char *end = strchr(line, '\n');
        int32_t n = end ? (int32_t)(end - line) : (int32_t)strlen(line);
        int32_t w = measure_text(line, n);
        if (w > widest)
            widest = w;
        if (!end)
            return widest;
        line = end + 1;
    }
}

void put_lines(const char *text, int32_t count, int32_t font_height, int32_t client_width)
{
    char *line = (char *)malloc(strlen(text) + 1);
    if (!line)
        win_fatal_error("message_box() : out of stack space");
    const char *p = text;
    for (int32_t i = 0; i < count; i++) {
        const char *end = strchr(p, '\n');
        size_t n = end ? (size_t)(end - p) : strlen(p);
        memcpy(line, p, n);
        line[n] = 0;
        create_text(4, (i + 1) * font_height, client_width - 4, font_height, FIRST_LINE_ID + i);
        text_put(line, FIRST_LINE_ID + i);
        p = end ? end + 1 : p + n;
    }
    free(line);
}

}  // namespace

void message_box(const char *title, const char *text, const char *button_label)
{
    if (!screen_top) {
        system_box(title, text);
        return;
    }
    int32_t f = current_font.height;
    // Centred in what the window shows of the screens below.
    int32_t w_max, h_max;
    shown_area(&w_max, &h_max);
    int32_t lines = count_lines(text);
    int32_t title_width = measure_text(title, -1) + 12;
    int32_t button_width = measure_text(button_label, -1) + 12;
    int32_t box_width = widest_line(text);
    if (title_width > box_width)
        box_width = title_width;
    if (button_width > box_width)
        box_width = button_width;
    box_width += 12;
    int32_t box_height = (lines + 5) * f + 17;

    if (box_width > w_max) {
        box_width = w_max;
        if (button_width > w_max - 8)
            button_width = w_max - 8;
    }
    if (box_height > h_max) {
        // Only the first lines that fit are shown; with none, nothing is.
        box_height = h_max;
        lines = (h_max - 17) / f - 5;
        if (lines < 1)
            return;
    }

    create_screen(w_max / 2 - box_width / 2, h_max / 2 - box_height / 2, box_width, box_height,
                  title);
    int32_t cw, ch;
    get_screen_resolution(&cw, &ch);
    put_lines(text, lines, f, cw);
    // The only object that can take the focus: Enter presses it.
    create_button(cw / 2 - button_width / 2, (lines + 2) * f, button_width, f + 9, button_label,
                  BUTTON_ID);
    // Read out at once by screen readers: its texts and its button.
    notify_alert();
    for (;;) {
        event ev;
        get_event(&ev);
        if (ev.type == EV_BUTTON_PRESSED || (ev.type == EV_COMMAND && ev.code == CMD_CANCEL))
            break;
    }
    close_screen();
}
