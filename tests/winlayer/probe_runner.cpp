// Starting the probe, finding its windows and reading what it reported.
#include "probe_runner.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "text_file.h"

#ifndef PROBE_EXE
#error "PROBE_EXE must name the probe executable"
#endif

namespace {

// GetTempFileNameA creates an empty file to reserve the unique name. Deleting it leaves only the
// path, so a report or log exists later only if something has written it.
std::string temp_name(const char *kind)
{
    char dir[MAX_PATH], name[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    GetTempFileNameA(dir, kind, 0, name);
    DeleteFileA(name);
    return name;
}

// Travels through EnumWindows as its LPARAM: the first two fields are the question, and `found`
// stays null unless find_window matches.
struct window_search {
    DWORD process;
    const char *title;  // null: the probe's own window of class "C"
    HWND found;
};

// EnumWindows offers the top-level windows of every process, hence the process id check first.
// Returning FALSE ends the enumeration, so the first match is the one kept.
BOOL CALLBACK find_window(HWND w, LPARAM p)
{
    window_search *s = (window_search *)p;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != s->process)
        return TRUE;
    char text[256];
    if (s->title) {
        // GetWindowTextA returns 0 for an empty caption, so an empty title matches nothing. Only a
        // titled window has to be visible; the search by class also accepts a hidden one.
        if (GetWindowTextA(w, text, sizeof text) && strcmp(text, s->title) == 0 &&
            IsWindowVisible(w)) {
            s->found = w;
            return FALSE;
        }
    } else if (GetClassNameA(w, text, sizeof text) && strcmp(text, "C") == 0) {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

HWND poll_window(const probe_run &run, const char *title, DWORD timeout_ms)
{
    DWORD start = GetTickCount();
    for (;;) {
        window_search s = {run.process.dwProcessId, title, nullptr};
        EnumWindows(find_window, (LPARAM)&s);
        // The search comes before the time check, so even a timeout of 0 looks once. The unsigned
        // subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 0x20, or 32 ms.
        if (s.found || GetTickCount() - start > timeout_ms)
            return s.found;
        Sleep(20);
    }
}

// The child gets its settings by inheritance: they are put into this process's own environment,
// CreateProcessA copies it, and the extra ones are then put back. The returned run owns two open
// handles, which wait_probe closes.
probe_run start_probe_with(const std::string &exe, const std::string &scenario,
                           const std::string &arguments,
                           const std::vector<std::string> &environment)
{
    probe_run run;
    run.report_path = temp_name("rep");
    run.log_path = temp_name("log");
    SetEnvironmentVariableA("PROBE_REPORT", run.report_path.c_str());
    SetEnvironmentVariableA("PROBE_LOG", run.log_path.c_str());
    std::vector<std::string> saved;
    for (const std::string &e : environment) {
        std::string name = e.substr(0, e.find('='));
        char old[1024];
        DWORD n = GetEnvironmentVariableA(name.c_str(), old, sizeof old);
        // "NAME=old" records a value to restore; a bare "NAME" records that there was none, and
        // the loop after the start removes the variable again.
        saved.push_back(n ? name + "=" + old : name);
        SetEnvironmentVariableA(name.c_str(), e.substr(e.find('=') + 1).c_str());
    }
    // The quotes keep a path with blanks together as argv[0], so the scenario begins at the next
    // argument.
    std::string command = "\"" + exe + "\"";
    if (!scenario.empty() || !arguments.empty())
        command += " " + scenario + " " + arguments;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    // The command line must be a writable buffer, hence &command[0] and not c_str(). The null
    // environment argument makes the child inherit the variables set above.
    run.started = CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &si, &run.process) != 0;
    for (const std::string &e : saved) {
        size_t eq = e.find('=');
        if (eq == std::string::npos)
            SetEnvironmentVariableA(e.c_str(), nullptr);
        else
            SetEnvironmentVariableA(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str());
    }
    return run;
}

typedef std::vector<std::string> lines;

// A step's expected lines with each "N x TEXT" written out as N lines.
lines expanded(const step_lines &expected)
{
    lines out;
    for (int i = 0; i < expected.count; i++) {
        const char *line = expected.line[i];
        char *end = nullptr;
        long times = strtol(line, &end, 10);
        // "3 x key 9" becomes three lines "key 9". A line without a positive count followed by " x
        // ", such as "12 apples" or "0 x a", is kept as it stands.
        if (end != line && times > 0 && strncmp(end, " x ", 3) == 0)
            out.insert(out.end(), (size_t)times, end + 3);
        else
            out.push_back(line);
    }
    return out;
}

// Lines for a failure message, one an indented row, a run of equal lines as one
// "N x TEXT" row as the tables write it.
std::string shown(const lines &l)
{
    if (l.empty())
        return "    (nothing)\n";
    std::string text;
    // Each turn consumes one whole run: a, a, b gives the rows "2 x a" and "b".
    for (size_t i = 0; i < l.size();) {
        size_t run = 1;
        while (i + run < l.size() && l[i + run] == l[i])
            run++;
        text += "    " + (run > 1 ? std::to_string(run) + " x " : std::string()) + l[i] + "\n";
        i += run;
    }
    return text;
}

bool is_step_line(const std::string &line)
{
    return line.rfind("step ", 0) == 0;
}

}  // namespace

// `at` is the first report line not yet accounted for. A wrong or absent opening line ends the
// comparison, since later lines could no longer be assigned to steps; wrong lines inside a step
// fail only that step, and the next is still compared.
void check_steps(const char *scenario, const probe_step *steps, int count, const lines &report)
{
    size_t at = 0;
    for (int i = 0; i < count; i++) {
        std::string opening = std::string("step ") + steps[i].name;
        if (at == report.size() || report[at] != opening) {
            ADD_FAILURE() << scenario << ": step \"" << steps[i].name
                          << "\" should open next, but the probe reported\n"
                          << shown(lines(report.begin() + (ptrdiff_t)at, report.end()));
            return;
        }
        lines got;
        // A step's lines run up to the next one starting with "step ", so no expected line may
        // start that way.
        for (at++; at < report.size() && !is_step_line(report[at]); at++)
            got.push_back(report[at]);
        lines want = expanded(steps[i].expected);
        if (got != want)
            ADD_FAILURE() << scenario << ", step \"" << steps[i].name
                          << "\": the probe reported\n"
                          << shown(got) << "  where this was expected:\n"
                          << shown(want);
    }
    // The last step has taken everything up to a "step " line, so whatever remains begins with a
    // step that the table lacks.
    if (at < report.size())
        ADD_FAILURE() << scenario << ": after the last step the probe reported\n"
                      << shown(lines(report.begin() + (ptrdiff_t)at, report.end()));
}

void expect_steps(const char *scenario, const probe_step *steps, int count)
{
    int status = 0;
    lines report = run_probe(scenario, "", &status);
    EXPECT_EQ(status, 0) << scenario << " ended with status " << status;
    // "done" has to come off before the comparison, or it would count as a line of the last step.
    // Without it the steps are still compared, which shows how far the probe got.
    if (report.empty() || report.back() != "done") {
        // Shows at most the last three lines; the minimum keeps the iterator within a shorter or
        // empty report.
        ADD_FAILURE() << scenario << " did not finish: its report ends with\n"
                      << shown(lines(report.end() - (ptrdiff_t)std::min<size_t>(report.size(), 3),
                                     report.end()));
    } else {
        report.pop_back();
    }
    check_steps(scenario, steps, count, report);
}

std::string probe_exe(void)
{
    return PROBE_EXE;
}

probe_run start_probe_as(const std::string &exe, const std::string &scenario,
                         const std::string &arguments)
{
    return start_probe_with(exe, scenario, arguments, {});
}

probe_run start_probe(const std::string &scenario, const std::string &arguments,
                      const std::vector<std::string> &environment)
{
    return start_probe_with(PROBE_EXE, scenario, arguments, environment);
}

int wait_probe(probe_run &run, DWORD timeout_ms)
{
    // Also the answer to a second wait on the same run, because `started` is cleared below once
    // the handles are closed.
    if (!run.started)
        return -2000;
    int status = -1000;
    if (WaitForSingleObject(run.process.hProcess, timeout_ms) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(run.process.hProcess, &code);
        // A crash code turns negative in the cast: 0xC0000005 becomes -1073741819.
        status = (int)code;
    } else {
        // TerminateProcess returns before the process is gone, hence the second wait. The 999 is
        // not passed on: the caller gets -1000.
        TerminateProcess(run.process.hProcess, 999);
        WaitForSingleObject(run.process.hProcess, 5000);
    }
    CloseHandle(run.process.hProcess);
    CloseHandle(run.process.hThread);
    run.started = false;
    return status;
}

std::vector<std::string> run_probe(const std::string &scenario, const std::string &arguments,
                                   int *exit_status, const std::vector<std::string> &environment)
{
    probe_run run = start_probe(scenario, arguments, environment);
    int status = wait_probe(run);
    if (exit_status)
        *exit_status = status;
    // Read after the probe has ended and before the files are deleted. The log goes too, so a test
    // that needs it must call start_probe and wait_probe itself.
    std::vector<std::string> lines = probe_report_lines(run);
    DeleteFileA(run.report_path.c_str());
    DeleteFileA(run.log_path.c_str());
    return lines;
}

void expect_run(const char *scenario, std::vector<std::string> expected)
{
    int status = 0;
    std::vector<std::string> report = run_probe(scenario, "", &status);
    expected.push_back("done");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(report, expected);
}

std::vector<std::string> probe_report_lines(const probe_run &run)
{
    return lines_of(read_text(run.report_path));
}

std::string probe_log(const probe_run &run)
{
    return read_text(run.log_path);
}

HWND probe_main_window(const probe_run &run, DWORD timeout_ms)
{
    return poll_window(run, nullptr, timeout_ms);
}

HWND probe_window_titled(const probe_run &run, const char *title, DWORD timeout_ms)
{
    return poll_window(run, title, timeout_ms);
}

std::string message_box_text(HWND box)
{
    // The system box shows its text in a static control of id 0xFFFF.
    char text[2048] = "";
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    return text;
}

void dismiss_message_box(HWND box)
{
    // Posted, not sent, so the caller does not wait for the box to close. IDOK with a zero high
    // word is what a click on the button itself would deliver.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}
