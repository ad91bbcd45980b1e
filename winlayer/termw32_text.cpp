// The window thread's pure helpers: key translation and the first title.
#include "termw32.h"

#include "keys.h"

namespace {

// What a key-down queues: plain, then with Shift, Control or Alt held; 0 where a
// modifier is not looked at. Virtual-key codes are below 256 and key codes fit 16 bits.
struct key_row {
    uint8_t key;
    int16_t plain, shift, control, alt;
};

const key_row key_table[] = {
    {VK_BACK, KEY_BACKSPACE, 0, KEY_CONTROL_BACKSPACE, 0},
    {VK_TAB, KEY_TAB, KEY_SHIFT_TAB, KEY_CONTROL_TAB, 0},
    {VK_RETURN, KEY_ENTER, 0, KEY_CONTROL_ENTER, 0},
    {VK_ESCAPE, KEY_ESCAPE, 0, 0, 0},
    {VK_PRIOR, KEY_PAGE_UP, 0, KEY_CONTROL_PAGE_UP, KEY_ALT_PAGE_UP},
    {VK_NEXT, KEY_PAGE_DOWN, 0, KEY_CONTROL_PAGE_DOWN, KEY_ALT_PAGE_DOWN},
    {VK_END, KEY_END, 0, KEY_CONTROL_END, KEY_ALT_END},
    {VK_HOME, KEY_HOME, 0, KEY_CONTROL_HOME, KEY_ALT_HOME},
    {VK_LEFT, KEY_LEFT, 0, KEY_CONTROL_LEFT, 0},
    {VK_UP, KEY_UP, 0, 0, 0},
    {VK_RIGHT, KEY_RIGHT, 0, KEY_CONTROL_RIGHT, 0},
    {VK_DOWN, KEY_DOWN, 0, 0, 0},
    // Shift+Insert pastes: the same code as Control+V.
    {VK_INSERT, KEY_INSERT, KEY_SHIFT_INSERT, KEY_CONTROL_INSERT, KEY_ALT_INSERT},
    {VK_DELETE, KEY_DELETE, 0, KEY_CONTROL_DELETE, KEY_ALT_DELETE},
    {VK_F11, KEY_F11, KEY_SHIFT_F11, KEY_CONTROL_F11, KEY_ALT_F11},
    {VK_F12, KEY_F12, KEY_SHIFT_F12, KEY_CONTROL_F12, KEY_ALT_F12},
};

}  // namespace

int32_t translate_key(UINT key, int shift, int control, int alt)
{
    struct {
        int32_t plain, shift, control, alt;
    } codes = {};
    if (key >= VK_F1 && key <= VK_F10) {
        int32_t i = (int32_t)(key - VK_F1);
        codes = {KEY_F1 - i, KEY_SHIFT_F1 - i, KEY_CONTROL_F1 - i, KEY_ALT_F1 - i};
    } else if (key >= 'A' && key <= 'Z') {
        // A letter is queued only with Alt; otherwise it arrives as a character.
        codes = {0, 0, 0, KEY_ALT_A - (int32_t)(key - 'A')};
    } else {
        for (const key_row &r : key_table)
            if (r.key == key)
                codes = {r.plain, r.shift, r.control, r.alt};
    }
    // The first modifier held whose column has a code decides, in this order.
    if (shift && codes.shift)
        return codes.shift;
    if (control && codes.control)
        return codes.control;
    if (alt && codes.alt)
        return codes.alt;
    return codes.plain;
}

void first_title_from_path(const char *path, char *title, int32_t size)
{
    if (size < 1)
        return;
    const char *name = path;
    for (const char *p = path; *p; p++)
        if (*p == '\\' || *p == ':')
            name = p + 1;
    int32_t n = 0;
    while (name[n] && name[n] != '.' && n < size - 1) {
        title[n] = name[n];
        n++;
    }
    title[n] = 0;
}
