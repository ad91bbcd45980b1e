// The probe: a windowed program that runs one named scenario of the win layer as its
// app_main, with a driver thread that acts as the user, and reports what it saw.
//
// The test side (probe_runner.h) starts it as `winlayer_probe.exe SCENARIO [ARGS...]`
// with PROBE_REPORT naming the report file (one line per probe_report) and, if set,
// PROBE_LOG naming the log file that the layer writes to.
#pragma once

#include <stdint.h>

#include <windows.h>

typedef void (*probe_scenario)(int argc, char **argv);

// Adds a scenario to the probe's table (at most 128); used through PROBE_SCENARIO.
int probe_register(const char *name, probe_scenario run);

// Defines scenario NAME; argv[0] is the scenario's name, then its arguments.
#define PROBE_SCENARIO(name)                                                    \
    static void name(int argc, char **argv);                                     \
    static int name##_registered = probe_register(#name, name);                  \
    static void name([[maybe_unused]] int argc, [[maybe_unused]] char **argv)

// app_main's own arguments: argv[0] is the program's path, argv[1] the scenario.
extern int probe_argc;
extern char **probe_argv;

// Appends one line to the report file, at once (the probe may be ended any moment).
void probe_report(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Reports an event by name, as event_text.h writes it: "EV_OBJECT_FOCUSED id=401 code=9".
struct event;
void probe_report_event(const event *ev);

// Runs drive(user) on a thread of its own once the window is visible and painted.
void probe_drive(void (*drive)(void *user), void *user);

// Polls ready(user) every few milliseconds; false when timeout_ms passed first.
bool probe_wait_until(bool (*ready)(void *user), void *user, int timeout_ms);
// Waits until every change is painted and the application waits for input again.
void probe_settle(void);

// Real input through the system's input queue (SendInput), to the focused window. Every
// keyboard event goes through probe_send_inputs, which counts them.
void probe_send_inputs(INPUT *inputs, UINT count);
// Waits until the window thread has taken every keyboard event sent so far from its
// queue (and so handled the characters they made). False after timeout_ms.
bool probe_wait_keys_taken(int timeout_ms);
void probe_key(WORD virtual_key, bool up);
void probe_tap(WORD virtual_key);  // down and up
// Holds the modifiers (VK_SHIFT, VK_CONTROL, VK_MENU; 0 ends the list), taps the key,
// lets them go in reverse order.
void probe_chord(const WORD *modifiers, WORD virtual_key);
// Types one character as the keyboard would, through its Unicode value.
void probe_char(wchar_t c);
void probe_text(const char *ascii);
// Mouse at client coordinates of the window; buttons as MOUSEEVENTF_ flags.
void probe_mouse_move(int32_t x, int32_t y);
void probe_mouse_button(DWORD flags);
void probe_click(int32_t x, int32_t y);  // move, press, hold briefly, release
void probe_wheel(int notches);

// A pixel of the window's client area, read from the window's device context.
COLORREF probe_pixel(int32_t x, int32_t y);
// The extent of n characters of an ANSI text in Tahoma of the given height, as the
// win layer makes the font.
SIZE probe_text_extent(const char *ansi, int32_t n, int32_t font_height = 24);
