// List input. Nothing creates a list yet: until something does, a list hands every key
// back and ignores clicks and drags.
#include "events.h"

int32_t list_loop(object *)
{
    return next_input();
}

int32_t list_click(object *, int32_t, int32_t)
{
    return 0;
}

void drag_thumb(object *, int32_t, int32_t)
{
}
