// The events' names, and their fields named as winlayer.h names them.
#include "event_text.h"

#include <stdio.h>

namespace {

const char *const type_names[] = {
    nullptr,
    "EV_EDIT_CHANGED",
    "EV_CHECK_TOGGLED",
    "EV_LIST_SELECTED",
    "EV_LIST_DESELECTED",
    "EV_BUTTON_PRESSED",
    "EV_COMMAND",
    "EV_BITMAP_DOWN",
    "EV_BITMAP_DRAG",
    "EV_BITMAP_UP",
    "EV_WHEEL",
    "EV_OBJECT_FOCUSED",
    "EV_WINDOW_RESIZED",
};

}  // namespace

void event_text(const event *ev, char *out, size_t size)
{
    int type_count = (int)(sizeof type_names / sizeof *type_names);
    int n = ev->type > 0 && ev->type < type_count
                ? snprintf(out, size, "%s", type_names[ev->type])
                : snprintf(out, size, "event %d", ev->type);
    // A field left out is 0: the text still tells every field's value.
    const struct {
        const char *name;
        int32_t value;
    } fields[] = {{"id", ev->id},   {"code", ev->code},     {"x", ev->x},
                  {"y", ev->y},     {"x_size", ev->x_size}, {"y_size", ev->y_size}};
    for (const auto &f : fields)
        if (f.value != 0 && n >= 0 && (size_t)n < size)
            n += snprintf(out + n, size - (size_t)n, " %s=%d", f.name, f.value);
}
