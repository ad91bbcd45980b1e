// Key translation: real key presses (SendInput) reach the probe's window, and the codes
// that come out of its input queue are those of the key table, in order. Alt+F4 then
// closes the window, and the process ends with status 0.
#ifdef WINLAYER_PROBE
#include <stdlib.h>
#include <string.h>

#include "events.h"
#include "probe.h"
#include "winlayer.h"
#else
#include <gtest/gtest.h>

#include <stdio.h>

#include "probe_runner.h"
#endif

namespace {

// Each press and the code it queues.
struct key_case {
    const char *press;  // as parse_press reads it
    int code;
};

const key_case cases[] = {
    {"back", 8},           {"ctrl+back", 127},     {"tab", 9},
    {"shift+tab", -15},    {"ctrl+tab", -148},     {"ctrl+shift+tab", -15},  // Shift first
    {"enter", 13},         {"ctrl+enter", 10},     {"esc", 27},
    {"pgup", -73},         {"ctrl+pgup", -132},    {"alt+pgup", -153},
    {"pgdn", -81},         {"ctrl+pgdn", -118},    {"alt+pgdn", -161},
    {"end", -79},          {"ctrl+end", -117},     {"alt+end", -159},
    {"home", -71},         {"ctrl+home", -119},    {"alt+home", -151},
    {"left", -75},         {"ctrl+left", -115},    {"alt+left", -75},
    {"up", -72},           {"shift+up", -72},      {"right", -77},
    {"ctrl+right", -116},  {"down", -80},          {"ins", -82},
    {"shift+ins", 22},     {"ctrl+ins", -146},     {"alt+ins", -162},
    {"del", -83},          {"ctrl+del", -147},     {"alt+del", -163},
    {"f1", -59},           {"f10", -68},           {"shift+f1", -84},
    {"shift+f10", -93},    {"ctrl+f1", -94},       {"ctrl+f10", -103},
    {"alt+f1", -104},      {"alt+f10", -113},      {"f11", -133},
    {"f12", -134},         {"shift+f11", -135},    {"shift+f12", -136},
    {"ctrl+f11", -137},    {"ctrl+f12", -138},     {"alt+f11", -139},
    {"alt+f12", -140},     {"alt+q", -337},        {"alt+a", -321},
    {"alt+z", -346},       {"shift+alt+q", -337},  {"q", 'q'},  // a letter is a character
    {"ctrl+c", 3},         {"ctrl+t", 20},         {"ctrl+v", 22},
    {"char:e9", 130},  // e acute, typed as a character, in code page 850
    {"char:f8", 155},  // o slash: 850 has it, 437 has not
};

#ifdef WINLAYER_PROBE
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

enum { PRESSES_MAX = sizeof cases / sizeof *cases };

struct drive_plan {
    int count;
    key_press presses[PRESSES_MAX];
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

// Presses the keys of the table in order. Reports every key code that next_input
// returns ("key N"), leaving out the mouse and window codes, until the window closes.
PROBE_SCENARIO(keys)
{
    for (const key_case &c : cases) {
        if (!parse_press(c.press, &plan.presses[plan.count++])) {
            probe_report("unknown key %s", c.press);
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
#else
std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

TEST(Keys, RealKeyPressesQueueTheirCodesAndAltF4EndsTheProgram)
{
    std::vector<std::string> expected;
    for (const key_case &c : cases) {
        char line[32];
        snprintf(line, sizeof line, "key %d", c.code);
        expected.push_back(line);
    }
    expected.push_back("key 122");  // the driver's closing "z"

    int status = -1;
    // The test runs as a Swiss German user (LC_ALL, set by the build), whose OEM code
    // page is 850; the probe inherits it.
    std::vector<std::string> report = run_probe("keys", "", &status);
    // One line each, so that a failure shows the codes that differ.
    EXPECT_EQ(joined(report), joined(expected));
    // Closed by Alt+F4 while waiting for input: status 0, and app_main never returned.
    EXPECT_EQ(status, 0);
}

}  // namespace
#endif
