// Key codes as the window thread queues them: a typed character is its OEM code (1 to
// 255), a special key the negative of the PC keyboard's extended scan code, Alt with a
// letter -(256 + the letter).
#pragma once

enum {
    KEY_CONTROL_C = 3,
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_CONTROL_ENTER = 10,
    KEY_ENTER = 13,
    KEY_CONTROL_T = 20,
    KEY_CONTROL_V = 22,  // also Shift+Insert
    KEY_SHIFT_INSERT = KEY_CONTROL_V,
    KEY_ESCAPE = 27,
    KEY_SPACE = 32,
    KEY_CONTROL_BACKSPACE = 127,
    KEY_SHIFT_TAB = -15,
    KEY_F1 = -59,  // F1 to F10: -59 to -68
    KEY_F10 = -68,
    KEY_HOME = -71,
    KEY_UP = -72,
    KEY_PAGE_UP = -73,
    KEY_LEFT = -75,
    KEY_RIGHT = -77,
    KEY_END = -79,
    KEY_DOWN = -80,
    KEY_PAGE_DOWN = -81,
    KEY_INSERT = -82,
    KEY_DELETE = -83,
    KEY_SHIFT_F1 = -84,     // Shift+F1 to Shift+F10: -84 to -93
    KEY_CONTROL_F1 = -94,   // Control+F1 to Control+F10: -94 to -103
    KEY_ALT_F1 = -104,      // Alt+F1 to Alt+F10: -104 to -113
    KEY_CONTROL_LEFT = -115,
    KEY_CONTROL_RIGHT = -116,
    KEY_CONTROL_END = -117,
    KEY_CONTROL_PAGE_DOWN = -118,
    KEY_CONTROL_HOME = -119,
    KEY_CONTROL_PAGE_UP = -132,
    KEY_F11 = -133,
    KEY_F12 = -134,
    KEY_SHIFT_F11 = -135,
    KEY_SHIFT_F12 = -136,
    KEY_CONTROL_F11 = -137,
    KEY_CONTROL_F12 = -138,
    KEY_ALT_F11 = -139,
    KEY_ALT_F12 = -140,
    KEY_CONTROL_INSERT = -146,
    KEY_CONTROL_DELETE = -147,
    KEY_CONTROL_TAB = -148,
    KEY_ALT_HOME = -151,
    KEY_ALT_PAGE_UP = -153,
    KEY_ALT_END = -159,
    KEY_ALT_PAGE_DOWN = -161,
    KEY_ALT_INSERT = -162,
    KEY_ALT_DELETE = -163,
    KEY_ALT_A = -321,  // Alt+A to Alt+Z: -321 to -346
    KEY_ALT_Z = -346,
};
