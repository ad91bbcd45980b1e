// The test side of the probe: starts winlayer_probe.exe with a scenario, finds its
// windows and message boxes, and reads its report and log once it has ended.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "scenario.h"

struct probe_run {
    PROCESS_INFORMATION process = {};
    std::string report_path;
    std::string log_path;
    bool started = false;
};

// Starts the probe with `scenario` and its arguments (one string, as on a command
// line), and extra environment settings such as "NAME=value" (empty for none). The code
// pages are not set this way: a Wine program takes them from the environment that the
// test program itself was started with (LC_ALL), and passes that on.
probe_run start_probe(const std::string &scenario, const std::string &arguments = "",
                      const std::vector<std::string> &environment = {});
// The same with another copy of the probe (a path in Windows form), for what depends on
// the program's file name. An empty scenario and arguments give an empty command line.
probe_run start_probe_as(const std::string &exe, const std::string &scenario,
                         const std::string &arguments = "");
// The probe that the build made.
std::string probe_exe(void);

// Waits for the probe to end; its exit status, or -1000 if it had to be ended after
// timeout_ms (a hung probe fails its test instead of hanging the run).
int wait_probe(probe_run &run, DWORD timeout_ms = 20000);

// start_probe then wait_probe: the report's lines.
std::vector<std::string> run_probe(const std::string &scenario,
                                   const std::string &arguments = "", int *exit_status = nullptr,
                                   const std::vector<std::string> &environment = {});

// Runs the scenario with no arguments and expects exit status 0 and exactly the
// expected report lines, then the probe's closing "done" (a gtest check).
void expect_run(const char *scenario, std::vector<std::string> expected);

// Compares a report with a step table: each step's "step NAME" line, then exactly the
// lines the step expects, in order, and nothing after the last step. A difference fails
// the test with a sentence that names the scenario and the step, and the lines reported
// and expected there.
void check_steps(const char *scenario, const probe_step *steps, int count,
                 const std::vector<std::string> &report);
// Runs the scenario with no arguments, expects exit status 0 and a report that ends
// with the probe's closing "done", and checks the rest with check_steps.
void expect_steps(const char *scenario, const probe_step *steps, int count);
template <int N>
void expect_steps(const char *scenario, const probe_step (&steps)[N])
{
    expect_steps(scenario, steps, N);
}

// The report's lines (without line ends) and the log's text so far.
std::vector<std::string> probe_report_lines(const probe_run &run);
std::string probe_log(const probe_run &run);

// The probe's own window (class "C") and a top-level window of the probe with the given
// title (a message box), polled for up to timeout_ms; null when none showed.
HWND probe_main_window(const probe_run &run, DWORD timeout_ms = 10000);
HWND probe_window_titled(const probe_run &run, const char *title, DWORD timeout_ms = 10000);

// The text of a system message box and a press on its OK button.
std::string message_box_text(HWND box);
void dismiss_message_box(HWND box);
