// An event as the probe reports it and the tests expect it: the name of its type, then
// every field that is not 0, e.g. "EV_OBJECT_FOCUSED id=401 code=9".
#pragma once

#include <stddef.h>

#include "winlayer.h"

enum { EVENT_TEXT_MAX = 128 };

// Writes the text into out (at least EVENT_TEXT_MAX bytes). An unknown type shows as
// its number ("event 99").
void event_text(const event *ev, char *out, size_t size);
