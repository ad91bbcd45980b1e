// Scenarios as tables of steps: the driver thread acts out each step as the user and
// then taps a marker key; the application thread reports every event it gets and, at
// each marker, what the step left and then opens the next step. With the helpers that
// the steps' actions use: busy spells, draining the input, waiting for the
// application, pixels polled until painted, a held mouse button.
#pragma once

#include <stdint.h>

#include "probe.h"
#include "scenario.h"

struct event;

// The window of these scenarios: a first screen of 750 x 550 centred on the display
// (137, 109 on the 1024 x 768 test display), in Tahoma of the given height.
void open_test_window(const char *title, int32_t font_height = 24);

// Keys that run_steps keeps for itself: F12 ends a step, F9 holds the application busy
// (see probe_while_busy). Their events are not reported.
enum {
    STEP_MARKER_COMMAND = 112,
    STEP_BUSY_COMMAND = 109,
};

// On the application thread, with the screen built: reports "step NAME" as each step
// opens (then runs its app action), then each event of that step through report_event
// (probe_report_event when null), and at each marker calls after_step (when not null)
// and then the step's check; returns after the last marker. So a step's events are the
// lines between its "step" line and what after_step reports, and a step that must give
// nothing shows no event there. The driver gives up after 10 s without a marker,
// reporting "no marker after NAME", and ends the probe with status 4.
void run_steps(const probe_step *steps, int count, void (*after_step)(void),
               void (*report_event)(const event *ev) = nullptr);
template <int N>
void run_steps(const probe_step (&steps)[N], void (*after_step)(void),
               void (*report_event)(const event *ev) = nullptr)
{
    run_steps(steps, N, after_step, report_event);
}

// For the driver: holds the application thread outside get_event (busy, with the
// hourglass) while act runs, then until the window thread has taken in everything act
// sent, and lets it go on; returns once the application has taken every queued key.
void probe_while_busy(void (*act)(void));

// For the driver: waits until the window thread has handled every input sent so far.
// It waits until every key sent has been taken from the window thread's queue, then
// moves the pointer to the client area's top left corner (1, 1 or 2, 1 in turn, where no
// object stands) and waits for the move to arrive, unless the window is minimised.
void probe_drain_input(void);

// For the driver: waits until the application thread waits for input again with no
// key queued (the window shows the arrow, not the hourglass). False after 5 s.
bool probe_wait_idle(void);

// Sends every character of ascii as one burst of key presses, without pauses.
void probe_burst(const char *ascii);

// Waits until the window thread has painted what the application last handed over
// (the pass after the last flush). False after 5 s.
bool probe_wait_painted(void);

// Reports "field [TEXT] caret N" for edit field id, with the bytes of the text outside
// printable ASCII as \xNN. Application thread.
void probe_report_field(int32_t id);

// The pointer position and the left button as the window thread last stored them.
void probe_input_state(int32_t *x, int32_t *y, bool *left);

// Polls the pixel at client x, y until it reads `expected` or 2 s have passed, then
// reports "pixel NAME RRGGBB" with what it read last.
void report_pixel(const char *name, int32_t x, int32_t y, COLORREF expected);

// Moves the pointer to client x, y and waits until the window thread has seen it there.
void probe_move_seen(int32_t x, int32_t y);
// Holds the left button down at client x, y (after moving there), and lets it go.
void probe_press_at(int32_t x, int32_t y);
void probe_release(void);
