// The window thread's pure helpers: key translation and the first title.
#include "termw32.h"

namespace {

// What a key-down queues: plain, then with Shift, Control or Alt held; 0 where a
// modifier is not looked at.
struct key_row {
    UINT key;
    int32_t plain, shift, control, alt;
};

const key_row key_table[] = {
    {VK_BACK, 8, 0, 127, 0},
    {VK_TAB, 9, -15, -148, 0},
    {VK_RETURN, 13, 0, 10, 0},
    {VK_ESCAPE, 27, 0, 0, 0},
    {VK_PRIOR, -73, 0, -132, -153},
    {VK_NEXT, -81, 0, -118, -161},
    {VK_END, -79, 0, -117, -159},
    {VK_HOME, -71, 0, -119, -151},
    {VK_LEFT, -75, 0, -115, 0},
    {VK_UP, -72, 0, 0, 0},
    {VK_RIGHT, -77, 0, -116, 0},
    {VK_DOWN, -80, 0, 0, 0},
    // Shift+Insert pastes: the same code as Control+V.
    {VK_INSERT, -82, 22, -146, -162},
    {VK_DELETE, -83, 0, -147, -163},
    {VK_F11, -133, -135, -137, -139},
    {VK_F12, -134, -136, -138, -140},
};

}  // namespace

int32_t translate_key(UINT key, int shift, int control, int alt)
{
    key_row row = {};
    if (key >= VK_F1 && key <= VK_F10) {
        int32_t i = (int32_t)(key - VK_F1);
        row = {key, -59 - i, -84 - i, -94 - i, -104 - i};
    } else if (key >= 'A' && key <= 'Z') {
        // A letter is queued only with Alt; otherwise it arrives as a character.
        row = {key, 0, 0, 0, -(256 + (int32_t)key)};
    } else {
        for (const key_row &r : key_table)
            if (r.key == key)
                row = r;
    }
    // The first modifier held whose column has a code decides, in this order.
    if (shift && row.shift)
        return row.shift;
    if (control && row.control)
        return row.control;
    if (alt && row.alt)
        return row.alt;
    return row.plain;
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
