// Key translation with real key presses: a screen with nothing that takes the focus,
// whose raw input codes are reported while the driver presses the keys it was given.
#include <stdlib.h>
#include <string.h>

#include "events.h"
#include "probe.h"
#include "winlayer.h"

namespace {

// The driver's last key, a typed "z": once it has come, every code before it has too.
const int32_t SENTINEL = 'z';

volatile LONG sentinel_seen;

struct named_key {
    const char *name;
    WORD key;
};

const named_key key_names[] = {
    {"esc", VK_ESCAPE}, {"tab", VK_TAB},    {"enter", VK_RETURN}, {"back", VK_BACK},
    {"ins", VK_INSERT}, {"del", VK_DELETE}, {"home", VK_HOME},    {"end", VK_END},
    {"pgup", VK_PRIOR}, {"pgdn", VK_NEXT},  {"left", VK_LEFT},    {"right", VK_RIGHT},
    {"up", VK_UP},      {"down", VK_DOWN},
};

struct key_press {
    WORD modifiers[4];  // 0 ends the list
    WORD key;           // a virtual key, or 0 for a typed character
    wchar_t typed;
};

// "shift+ctrl+alt+KEY": KEY is a name above, f1 to f12, one letter, or "char:HEX" for a
// character typed through its Unicode value. False for a name it does not know.
bool parse_press(const char *name, key_press *p)
{
    *p = {};
    int n = 0;
    static const struct {
        const char *prefix;
        WORD key;
    } modifiers[] = {{"shift+", VK_SHIFT}, {"ctrl+", VK_CONTROL}, {"alt+", VK_MENU}};
    for (bool found = true; found;) {
        found = false;
        for (const auto &m : modifiers) {
            size_t len = strlen(m.prefix);
            if (strncmp(name, m.prefix, len) == 0 && n < 3) {
                p->modifiers[n++] = m.key;
                name += len;
                found = true;
            }
        }
    }
    if (strncmp(name, "char:", 5) == 0) {
        p->typed = (wchar_t)strtoul(name + 5, nullptr, 16);
        return p->typed != 0;
    }
    if (name[0] == 'f' && name[1] >= '1' && name[1] <= '9') {
        int number = atoi(name + 1);
        if (number >= 1 && number <= 12) {
            p->key = (WORD)(VK_F1 + number - 1);
            return true;
        }
    }
    if (name[0] >= 'a' && name[0] <= 'z' && name[1] == 0) {
        p->key = (WORD)(name[0] - 'a' + 'A');
        return true;
    }
    for (const named_key &k : key_names) {
        if (strcmp(name, k.name) == 0) {
            p->key = k.key;
            return true;
        }
    }
    return false;
}

struct drive_plan {
    int count;
    key_press presses[96];
};

drive_plan plan;

bool saw_sentinel(void *)
{
    return sentinel_seen != 0;
}

void press_keys(void *)
{
    for (int i = 0; i < plan.count; i++) {
        const key_press &p = plan.presses[i];
        if (p.typed)
            probe_char(p.typed);
        else
            probe_chord(p.modifiers, p.key);
    }
    probe_char((wchar_t)SENTINEL);
    if (!probe_wait_until(saw_sentinel, nullptr, 5000)) {
        probe_report("sentinel never came");
        return;
    }
    // Alt+F4 is the system's: the window closes and the process ends.
    const WORD alt[] = {VK_MENU, 0};
    probe_chord(alt, VK_F4);
}

}  // namespace

// argv[1] onward name the keys to press. Reports every key code that next_input
// returns ("key N"), leaving out the mouse and window codes, until the window closes.
PROBE_SCENARIO(keys)
{
    for (int i = 1; i < argc && plan.count < 96; i++) {
        if (!parse_press(argv[i], &plan.presses[plan.count++])) {
            probe_report("unknown key %s", argv[i]);
            return;
        }
    }
    create_screen(137, 109, 750, 550, "keys");
    create_text(10, 10, 200, 20, 1);
    text_put("keys", 1);
    reveal_window();
    probe_drive(press_keys, nullptr);
    for (;;) {
        int32_t code = next_input();
        if (code <= IN_LEFT_PRESS)
            continue;
        probe_report("key %d", code);
        if (code == SENTINEL)
            InterlockedExchange(&sentinel_seen, 1);
    }
}
