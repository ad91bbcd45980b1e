// A small screen with every kind of object the layer creates, and a nested screen over
// it, for looking at the layer's drawing.
#include <string.h>

#include "winlayer.h"

int app_main(int argc, char **argv)
{
    set_font("Tahoma", 24);
    int32_t w, h;
    get_display_size(&w, &h);
    create_screen((w - 750) / 2, (h - 550) / 2, 750, 550, "Win layer demo");
    create_text(20, 20, 300, 24, 1);
    text_put("Text object: caf\x82 \x85 la cr\x8Ame", 1);
    create_edit(20, 60, 200, 28, 20, 2);
    create_edit(240, 60, 200, 28, 20, 3);
    create_button(20, 110, 160, 32, "&OK", 4);
    create_button(200, 110, 160, 32, "Save &as", 5);
    bool nested = argc > 1 && strcmp(argv[1], "nested") == 0;
    if (nested) {
        set_font("Tahoma", 18);
        create_screen(300, 200, 300, 200, "Nested screen");
        create_text(10, 10, 200, 18, 1);
        text_put("Inside the panel", 1);
        create_button(10, 60, 120, 28, "Close", 2);
    }
    for (;;) {
        event ev;
        get_event(&ev);
        if (ev.type == EV_COMMAND && ev.code == CMD_CANCEL)
            break;
        if (ev.type == EV_BUTTON_PRESSED && ev.id == 4)
            message_box("Title", "A message\nin two lines", " OK ");
    }
    return 0;
}
