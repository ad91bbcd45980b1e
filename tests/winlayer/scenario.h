// What the two halves of a win layer test share. Each scenario file (events_test.cpp,
// list_test.cpp, ...) is compiled twice: into winlayer_probe with WINLAYER_PROBE defined,
// where its scenarios act as the user and report what the layer did, and into a test
// executable, where its tests start the probe and compare the report. A step table
// holds, beside each step, the lines that the step must report.
#pragma once

// What only the probe runs (the user's actions, the application's looks) is written in
// the table as PROBE_ONLY(function); the test executable sees a null pointer there.
#ifdef WINLAYER_PROBE
#define PROBE_ONLY(...) __VA_ARGS__
#else
#define PROBE_ONLY(...) nullptr
#endif

enum { STEP_LINES_MAX = 16 };

// The lines that a step must report, from its "step" line to the next one, in order:
// the events by name (event_text.h), then what the scenario reports at the marker. A
// line "N x TEXT" stands for N lines TEXT.
struct step_lines {
    const char *line[STEP_LINES_MAX];
    int count;
};

template <typename... Lines>
constexpr step_lines expect(Lines... lines)
{
    static_assert(sizeof...(Lines) <= STEP_LINES_MAX, "a step expects at most 16 lines");
    return {{lines...}, (int)sizeof...(Lines)};
}

// One step of a scenario run by run_steps (probe_steps.h). As the step opens the probe
// reports "step NAME" and the application may act (hide an object, say); then the driver
// thread acts as the user and taps the marker key; at the marker the application may
// look at what the step did. Each action may be null.
struct probe_step {
    const char *name;
    void (*user)(void);   // on the driver thread, the user's actions
    void (*check)(void);  // on the application thread at the step's marker
    void (*app)(void);    // on the application thread as the step opens
    step_lines expected;
};

// A step of the user alone, and one that the application opens.
constexpr probe_step user_step(const char *name, void (*user)(void), step_lines expected,
                               void (*check)(void) = nullptr)
{
    return {name, user, check, nullptr, expected};
}
constexpr probe_step app_step(const char *name, void (*app)(void), void (*user)(void),
                              step_lines expected, void (*check)(void) = nullptr)
{
    return {name, user, check, app, expected};
}

template <int N>
constexpr int step_count(const probe_step (&)[N])
{
    return N;
}
