// Scenarios as tables of steps: the driver thread acts out each step as the user and
// then taps a marker key; the application thread reports every event it gets and, at
// each marker, opens the next step. A step that must give nothing shows no event
// between its "step" line and the next one.
#pragma once

#include <stdint.h>

#include "probe.h"

// The window of these scenarios: Tahoma 24, a first screen of 750 x 550 centred on the
// display (137, 109 on the 1024 x 768 test display).
void open_test_window(const char *title);

struct probe_step {
    const char *name;
    void (*act)(void);  // on the driver thread; null for a step that only waits
};

// Keys that run_steps keeps for itself: F12 ends a step, F9 holds the application busy
// (see probe_while_busy). Their events are not reported.
enum {
    STEP_MARKER_COMMAND = 112,
    STEP_BUSY_COMMAND = 109,
};

// On the application thread, with the screen built: reports "step NAME" for each step,
// then "event ..." for each event of that step, and returns after the last marker.
// after_step, when not null, runs on the application thread at each marker, before the
// next step opens (to report a field's text, say). The driver gives up after 10 s
// without a marker, reporting "no marker after NAME", and ends the probe with status 4.
void run_steps(const probe_step *steps, int count, void (*after_step)(void));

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
