// The window keeps the size of the first screen: the system menu's Size and Maximize, a
// drag on the frame's corner and a double click on the caption change nothing.
#ifdef WINLAYER_PROBE
#include "probe.h"
#include "termw32.h"
#include "winlayer.h"

namespace {

void report_rect(const char *after)
{
    probe_settle();
    RECT r;
    GetWindowRect(main_window, &r);
    probe_report("after %s: %ld %ld %ld %ld zoomed %d", after, r.left, r.top, r.right - r.left,
                 r.bottom - r.top, IsZoomed(main_window) ? 1 : 0);
}

void drive(void *)
{
    report_rect("start");
    // The bottom right corner of the frame, dragged 100 pixels out.
    RECT client;
    GetClientRect(main_window, &client);
    probe_mouse_move(client.right + 2, client.bottom + 2);
    probe_mouse_button(MOUSEEVENTF_LEFTDOWN);
    probe_settle();
    probe_mouse_move(client.right + 102, client.bottom + 102);
    probe_settle();
    probe_mouse_button(MOUSEEVENTF_LEFTUP);
    report_rect("drag");
    // A double click on the caption, 10 pixels above the client area.
    probe_mouse_move(client.right / 2, -10);
    for (int i = 0; i < 2; i++) {
        probe_mouse_button(MOUSEEVENTF_LEFTDOWN);
        probe_mouse_button(MOUSEEVENTF_LEFTUP);
    }
    report_rect("double click");
    PostMessageA(main_window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    report_rect("maximize");
    PostMessageA(main_window, WM_SYSCOMMAND, SC_SIZE, 0);
    report_rect("size");
    probe_tap(VK_ESCAPE);
}

}  // namespace

PROBE_SCENARIO(fixed_size)
{
    create_screen(137, 109, 750, 550, "fixed size");
    create_text(10, 10, 200, 20, 1);
    probe_drive(drive, nullptr);
    for (;;) {
        event ev;
        get_event(&ev);
        if (ev.type == EV_COMMAND && ev.code == CMD_CANCEL)
            return;
    }
}
#else
#include <gtest/gtest.h>

#include "probe_runner.h"

namespace {

TEST(Window, KeepsTheSizeOfTheFirstScreen)
{
    int status = -1;
    std::vector<std::string> report = run_probe("fixed_size", "", &status);
    EXPECT_EQ(status, 0);
    const std::vector<std::string> expected = {
        "after start: 137 109 750 550 zoomed 0",
        "after drag: 137 109 750 550 zoomed 0",
        "after double click: 137 109 750 550 zoomed 0",
        "after maximize: 137 109 750 550 zoomed 0",
        "after size: 137 109 750 550 zoomed 0",
        "done",
    };
    EXPECT_EQ(report, expected);
}

}  // namespace
#endif
