// Scenarios that end the program through the fatal path: a screen, then one refused call.
#include <string.h>

#include "probe.h"
#include "winlayer.h"

namespace {

struct refused_call {
    const char *name;
    void (*call)(void);
};

void edit_length_0(void)
{
    create_edit(10, 10, 100, 20, 0, 1);
}

void text_too_low(void)
{
    create_text(10, 10, 100, 11, 1);
}

void duplicate_id(void)
{
    create_text(10, 10, 100, 12, 7);
    create_text(10, 40, 100, 12, 7);
}

const refused_call calls[] = {
    {"edit_length_0", edit_length_0},
    {"text_too_low", text_too_low},
    {"duplicate_id", duplicate_id},
};

}  // namespace

// argv[1] names the refused call; the screen is 400 x 300 at 10, 10 in the default font.
PROBE_SCENARIO(fatal)
{
    create_screen(10, 10, 400, 300, "fatal");
    for (const refused_call &c : calls) {
        if (argc > 1 && strcmp(c.name, argv[1]) == 0) {
            probe_report("calling %s", c.name);
            c.call();
            probe_report("returned");
            return;
        }
    }
    probe_report("no such call");
}
