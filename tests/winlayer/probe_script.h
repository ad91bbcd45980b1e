// Scenarios as scripts of steps: each step may first do something on the application
// thread (hide an object, say), then the driver thread acts as the user and taps a
// marker key. The application thread reports every event it gets and, at each marker,
// the state of the screen, so a step's events are the lines between its "step" line
// and its state line.
#pragma once

#include <stdint.h>

#include "probe.h"

struct event;

struct script_step {
    const char *name;
    void (*app)(void);   // on the application thread as the step opens; may be null
    void (*user)(void);  // on the driver thread, the user's actions; may be null
    void (*check)(void);  // on the application thread at the marker; may be null
};

// A step of the user alone, and one that the application opens.
inline script_step user_step(const char *name, void (*user)(void),
                             void (*check)(void) = nullptr)
{
    return {name, nullptr, user, check};
}
inline script_step app_step(const char *name, void (*app)(void), void (*user)(void) = nullptr,
                            void (*check)(void) = nullptr)
{
    return {name, app, user, check};
}

// F12 ends a step; its event is not reported, nor is the resize event that the first
// wait may bring.
enum { SCRIPT_MARKER_COMMAND = 112 };

// On the application thread, with the screen built: reports "step NAME" as each step
// opens, each event through report_event (probe_report_event when null), and at each
// marker calls report_state (when not null) and the step's check; returns after the last step. A step whose
// marker does not come within 10 s ends the probe with status 4 after reporting
// "no marker after NAME".
void run_script(const script_step *steps, int count, void (*report_state)(void),
                void (*report_event)(const event *ev) = nullptr);

// Polls the pixel at client x, y until it reads `expected` or 2 s have passed, then
// reports "pixel NAME RRGGBB" with what it read last.
void report_pixel(const char *name, int32_t x, int32_t y, COLORREF expected);

// Moves the pointer to client x, y and waits until the window thread has seen it there.
void probe_move_seen(int32_t x, int32_t y);
// Holds the left button down at client x, y (after moving there), and lets it go.
void probe_press_at(int32_t x, int32_t y);
void probe_release(void);
