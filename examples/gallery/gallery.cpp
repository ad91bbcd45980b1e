// The gallery: one screen with every kind of object the win layer offers, a picture to
// draw in, and a nested screen over it, for people who build programs on the layer.
//
// Started as `gallery.exe nested`, it opens the nested screen at once.
#include <stdio.h>
#include <string.h>

#include "winlayer.h"

namespace {

// Ids of the first screen.
enum {
    // These ids also tell app_main which object an event came from. The nested screen numbers its
    // own objects from 1 again, so an id means something only together with the screen it belongs
    // to.
    TITLE = 1,
    NAME_LABEL = 2,
    NAME = 3,
    TOWN_LABEL = 4,
    TOWN = 5,
    REMEMBER = 6,
    SHOW_DAYS = 7,
    MESSAGE = 8,
    NESTED = 9,
    PICTURE = 10,
    PICTURE_HINT = 11,
    STATUS = 12,
    QUIT = 13,
    FRUIT_LABEL = 14,
    FRUIT = 15,
    DAYS_LABEL = 16,
    DAYS = 17,
};

// Ids of the nested screen.
enum {
    PANEL_TEXT = 1,
    PANEL_BOX = 2,
    PANEL_LIST = 3,
    PANEL_CLOSE = 4,
};

// LINE_WIDTH is both the width given to the lists and the basis of the buffer that report_list
// reads an entry into, so the two change together.
enum { PICTURE_W = 320, PICTURE_H = 150, LINE_WIDTH = 20 };

const char *const fruit[] = {"Apple", "Apricot", "Banana", "Cherry", "Date",  "Fig",
                             "Grape", "Kiwi",    "Lemon",  "Mango",  "Orange", "Peach",
                             "Pear",  "Plum"};
// report_list counts marks over a fixed 12 positions and names that number in its message; a
// change in the number of entries here must be made there too.
const char *const months[] = {"January", "February", "March",     "April",   "May",
                              "June",    "July",     "August",    "September", "October",
                              "November", "December"};

// Row by row, the pixel at x, y being at y * PICTURE_W + x. Strokes add to these pixels, and what
// is drawn here shows once bitmap_put hands them over.
uint32_t picture[PICTURE_W * PICTURE_H];

void text(int32_t x, int32_t y, int32_t x_size, int32_t id, const char *s)
{
    create_text(x, y, x_size, 22, id);
    text_put(s, id);
}

void status(const char *s)
{
    text_put(s, STATUS);
}

// A sky that darkens towards the top, and a sun; colours are 0x00BBGGRR.
void paint_sky(void)
{
    for (int32_t y = 0; y < PICTURE_H; y++) {
        for (int32_t x = 0; x < PICTURE_W; x++) {
            // Multiplying before dividing keeps the integer steps: green runs from 120 in the top
            // row to 120 + 149 * 100 / 150 = 219 in the bottom one, red from 60 to 199.
            uint32_t blue = 255, green = (uint32_t)(120 + y * 100 / PICTURE_H);
            uint32_t red = (uint32_t)(60 + y * 140 / PICTURE_H);
            int32_t dx = x - 250, dy = y - 45;
            // Squared distances avoid a root. The comparison is strict, so the sun reaches 21
            // pixels to each side of its centre at 250, 45.
            if (dx * dx + dy * dy < 22 * 22) {
                red = 255;
                green = 220;
                blue = 60;
            }
            // For the sun this packs to 0x003CDCFF.
            picture[y * PICTURE_W + x] = blue << 16 | green << 8 | red;
        }
    }
}

// A round dot of ink.
void ink_dot(int32_t cx, int32_t cy)
{
    // Tries a 7 by 7 square and keeps the points at most 3 from the centre. The bounds are tested
    // for each pixel before it is written, so a dot at or beyond the edge is clipped.
    for (int32_t y = cy - 3; y <= cy + 3; y++)
        for (int32_t x = cx - 3; x <= cx + 3; x++)
            if (x >= 0 && x < PICTURE_W && y >= 0 && y < PICTURE_H &&
                (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 9)
                picture[y * PICTURE_W + x] = 0x400000;  // dark blue
}

// Ink from the last point the pointer was seen at to this one: the layer reports the
// pointer where it is when the program looks, so a quick stroke comes in long steps.
int32_t last_x, last_y;

void draw_to(int32_t x, int32_t y, bool from_last)
{
    // A press starts a stroke at its own point, while a drag goes on from the point stored by the
    // call before; without the distinction a new stroke would be joined to the end of the last.
    int32_t x0 = from_last ? last_x : x, y0 = from_last ? last_y : y;
    int32_t dx = x - x0, dy = y - y0;
    // The longer of the two distances, so that neighbouring dots are at most one pixel apart in
    // each direction. From 10, 10 to 16, 13 there are 6 steps, and step 3 puts its dot at 13, 11.
    int32_t steps = (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy) ? (dx < 0 ? -dx : dx)
                                                               : (dy < 0 ? -dy : dy);
    // Both ends get a dot. With no movement steps is 0: the loop runs once and the test on steps
    // avoids a division by zero.
    for (int32_t i = 0; i <= steps; i++)
        ink_dot(x0 + (steps ? dx * i / steps : 0), y0 + (steps ? dy * i / steps : 0));
    last_x = x;
    last_y = y;
    bitmap_put(picture, PICTURE_W, PICTURE_H, 0, 0, PICTURE);
}

void build_first_screen(void)
{
    set_font("Tahoma", 18);
    int32_t w, h;
    get_display_size(&w, &h);
    // Centres the window: a display of 1920 by 1080 puts it at 585, 265.
    create_screen((w - 750) / 2, (h - 550) / 2, 750, 550, "Win layer gallery");

    text(20, 12, 340, TITLE, "Texts, fields, boxes and buttons");
    text(20, 50, 90, NAME_LABEL, "Name:");
    create_edit(110, 45, 230, 30, 20, NAME);
    text(20, 90, 90, TOWN_LABEL, "Town:");
    create_edit(110, 85, 230, 30, 20, TOWN);
    create_checkbox(20, 128, 320, 28, "Remember the name", REMEMBER);
    create_checkbox(20, 162, 320, 28, "Show the months", SHOW_DAYS);
    // Ticked from the start to agree with the months list, which is created visible; app_main
    // hides or shows it on each later toggle.
    checkbox_set(1, SHOW_DAYS);
    create_button(20, 204, 155, 34, "&Message box", MESSAGE);
    create_button(185, 204, 155, 34, "&Nested screen", NESTED);

    create_bitmap(20, 252, PICTURE_W, PICTURE_H, nullptr, PICTURE);
    paint_sky();
    bitmap_put(picture, PICTURE_W, PICTURE_H, 0, 0, PICTURE);
    text(20, 406, 340, PICTURE_HINT, "Drag in the picture to draw.");
    // Read out by screen readers as the picture's name: the text before it is another's.
    label_object(PICTURE, PICTURE_HINT);

    text(380, 12, 340, FRUIT_LABEL, "Fruit: type to search, Enter chooses");
    create_list(380, 40, 340, 7, LINE_WIDTH, 22, 18, 18, LIST_CHOOSABLE | LIST_TYPE_AHEAD, FRUIT);
    for (const char *f : fruit)
        list_append(f, FRUIT);
    text(380, 212, 340, DAYS_LABEL, "Months: Enter marks, Insert marks all");
    create_list(380, 240, 340, 7, LINE_WIDTH, 22, 18, 18, LIST_MULTI_MARK | LIST_CHOOSABLE, DAYS);
    for (const char *m : months)
        list_append(m, DAYS);

    create_text(20, 450, 540, 22, STATUS);
    status("Tab moves between the objects; Escape quits.");
    create_button(590, 444, 130, 34, "&Quit", QUIT);
}

// The nested screen, until its button or Escape closes it.
void nested_screen(void)
{
    create_screen(150, 110, 450, 300, "A nested screen");
    text(10, 10, 420, PANEL_TEXT, "Drawn over the first screen, which stays.");
    create_checkbox(10, 45, 300, 28, "A check box in the panel", PANEL_BOX);
    create_list(10, 85, 250, 5, LINE_WIDTH, 22, 18, 18, LIST_CHOOSABLE | LIST_TYPE_AHEAD,
                PANEL_LIST);
    for (const char *f : fruit)
        list_append(f, PANEL_LIST);
    create_button(290, 200, 140, 34, "&Close", PANEL_CLOSE);
    // A loop of its own, so app_main handles no events until this screen is closed. Ticking the
    // box or choosing a fruit here changes nothing outside it.
    for (;;) {
        event ev;
        get_event(&ev);
        if ((ev.type == EV_COMMAND && ev.code == CMD_CANCEL) ||
            (ev.type == EV_BUTTON_PRESSED && ev.id == PANEL_CLOSE))
            break;
    }
    close_screen();
}

void report_list(const event &ev)
{
    char line[LINE_WIDTH + 1], s[80];
    // The first screen has two lists, so an event that is not from FRUIT is taken to be from DAYS.
    if (ev.id == FRUIT) {
        // Positions count from 1, which leaves 0 to mean that nothing is chosen; that case returns
        // before list_get is asked for an entry.
        int32_t chosen = list_chosen(FRUIT);
        if (chosen == 0) {
            status("No fruit chosen.");
            return;
        }
        list_get(line, sizeof line, chosen, FRUIT);
        snprintf(s, sizeof s, "Fruit chosen: %s.", line);
    } else {
        // Counted afresh on each event rather than adjusted by one, so the number stays right when
        // a single key marks all the months.
        int32_t marked = 0;
        for (int32_t i = 1; i <= 12; i++)
            marked += list_marked(i, DAYS);
        snprintf(s, sizeof s, "%d of 12 months marked.", marked);
    }
    status(s);
}

}  // namespace

int app_main(int argc, char **argv)
{
    build_first_screen();
    if (argc > 1 && strcmp(argv[1], "nested") == 0)
        nested_screen();
    for (;;) {
        event ev;
        get_event(&ev);
        char s[80];
        switch (ev.type) {
        case EV_COMMAND:
            if (ev.code == CMD_CANCEL)
                return 0;
            break;
        case EV_BUTTON_PRESSED:
            if (ev.id == QUIT)
                return 0;
            if (ev.id == MESSAGE)
                message_box("Message box", "A modal message inside the window.\n"
                            "Enter, Escape or the button closes it.", " OK ");
            // Returns here once the nested screen has closed, and the loop goes on with the first
            // screen's events.
            if (ev.id == NESTED)
                nested_screen();
            break;
        case EV_CHECK_TOGGLED:
            // Both check boxes arrive here, but REMEMBER just gets the status line below.
            if (ev.id == SHOW_DAYS) {
                if (ev.code)
                    show_object(DAYS);
                else
                    hide_object(DAYS);
            }
            snprintf(s, sizeof s, "Check box %d is now %s.", ev.id, ev.code ? "ticked" : "clear");
            status(s);
            break;
        case EV_LIST_SELECTED:
        case EV_LIST_DESELECTED:
            report_list(ev);
            break;
        case EV_BITMAP_DOWN:
        case EV_BITMAP_DRAG:
            // The press must come first in a stroke, since it sets the point that the drags after
            // it start from.
            draw_to(ev.x, ev.y, ev.type == EV_BITMAP_DRAG);
            snprintf(s, sizeof s, "Drawing at %d, %d.", ev.x, ev.y);
            status(s);
            break;
        }
    }
}
