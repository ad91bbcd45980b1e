// Copy and paste between an edit field of the probe and the test's process, through the
// display's clipboard: text put there in the ANSI code page arrives in the OEM one with
// Control+V and Shift+Insert, and what the field copies reads back in both.
#ifdef WINLAYER_PROBE
#include "events.h"
#include "probe_steps.h"
#include "winlayer.h"
#else
#include <gtest/gtest.h>

#include <string.h>

#include "probe_runner.h"
#endif

namespace {

enum { FIELD = 200 };

#ifdef WINLAYER_PROBE
const WORD control[] = {VK_CONTROL, 0};
const WORD shift[] = {VK_SHIFT, 0};

void report_field(void)
{
    probe_report_field(FIELD);
}

void type_ab(void) { probe_text("ab"); }
void three_rights(void)
{
    for (int i = 0; i < 3; i++)
        probe_tap(VK_RIGHT);
}
void control_v(void) { probe_chord(control, 'V'); }
void delete_key(void) { probe_tap(VK_DELETE); }
void shift_insert(void) { probe_chord(shift, VK_INSERT); }
void control_c(void) { probe_chord(control, 'C'); }

void empty_then_control_v(void)
{
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    control_v();
}

// The probe's last report: the test may read the clipboard now.
void report_copied(void)
{
    probe_report("copied");
}
#endif

// A field of 8 characters; the test first puts "Caf\xE9\tXYZW" in the ANSI code page on
// the clipboard: a tab, an accented letter and more than the field can take.
const char changed[] = "EV_EDIT_CHANGED id=200";
const char pasted[] = "field [abCaf\\x82?X] caret 2";
constexpr probe_step steps[] = {
    user_step("start", nullptr, expect("field [] caret 0")),
    user_step("two letters", PROBE_ONLY(type_ab), expect(changed, changed, "field [ab] caret 2")),
    user_step("Right three times", PROBE_ONLY(three_rights), expect("field [ab] caret 5")),
    // Pasted at the end of the text, cut to the room left, the tab as "?"; the caret
    // goes back to the end of the text, before what was pasted.
    user_step("Control+V past the end", PROBE_ONLY(control_v), expect(changed, pasted)),
    user_step("Control+V into the full field", PROBE_ONLY(control_v), expect(changed, pasted)),
    user_step("Delete", PROBE_ONLY(delete_key), expect(changed, "field [abaf\\x82?X] caret 2")),
    user_step("Shift+Insert with room for one", PROBE_ONLY(shift_insert),
              expect(changed, pasted)),
    user_step("Control+V with an empty clipboard", PROBE_ONLY(empty_then_control_v),
              expect(pasted)),
    user_step("Control+C", PROBE_ONLY(control_c), expect(pasted, "copied"),
              PROBE_ONLY(report_copied)),
};

#ifdef WINLAYER_PROBE
// After the steps the probe waits for events until the test has read the clipboard and
// closes the window.
PROBE_SCENARIO(clipboard)
{
    open_test_window("clipboard");
    create_edit(20, 60, 300, 32, 8, FIELD);
    run_steps(steps, report_field);
    for (;;) {
        event ev;
        get_event(&ev);
        probe_report_event(&ev);
    }
}
#else
typedef std::vector<std::string> lines;

bool put_text(UINT format, const char *text)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    size_t n = strlen(text) + 1;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, n);
    bool ok = false;
    if (memory) {
        memcpy(GlobalLock(memory), text, n);
        GlobalUnlock(memory);
        ok = SetClipboardData(format, memory) != nullptr;
        if (!ok)
            GlobalFree(memory);
    }
    return CloseClipboard() && ok;
}

std::string get_text(UINT format)
{
    std::string text = "<none>";
    if (!OpenClipboard(nullptr))
        return "<not opened>";
    HANDLE memory = GetClipboardData(format);
    if (memory) {
        text = (const char *)GlobalLock(memory);
        GlobalUnlock(memory);
    }
    CloseClipboard();
    return text;
}

bool reported(const probe_run &run, const std::string &line, DWORD timeout_ms)
{
    DWORD start = GetTickCount();
    for (;;) {
        lines report = probe_report_lines(run);
        for (const std::string &l : report)
            if (l == line)
                return true;
        if (GetTickCount() - start > timeout_ms)
            return false;
        Sleep(20);
    }
}

TEST(Clipboard, RoundTripsWithAnotherProcess)
{
    ASSERT_TRUE(put_text(CF_TEXT, "Caf\xE9\tXYZW"));
    probe_run run = start_probe("clipboard");
    bool copied = reported(run, "copied", 20000);
    std::string ansi = get_text(CF_TEXT), oem = get_text(CF_OEMTEXT);
    HWND window = probe_main_window(run, 1000);
    if (window)
        PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(wait_probe(run), 0);
    ASSERT_TRUE(copied);
    check_steps("clipboard", steps, step_count(steps), probe_report_lines(run));
    EXPECT_EQ(oem, "abCaf\x82?X");
    EXPECT_EQ(ansi, "abCaf\xE9?X");
}
#endif

}  // namespace
