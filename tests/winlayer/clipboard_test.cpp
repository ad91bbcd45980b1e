// Copy and paste between an edit field of the probe and this process, through the
// display's clipboard: text put here in the ANSI code page arrives in the OEM one, and
// what the field copies reads back in both.
#include <gtest/gtest.h>

#include <string.h>

#include "probe_runner.h"

namespace {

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
    // A tab, an accented letter and more than the field of 8 can take.
    ASSERT_TRUE(put_text(CF_TEXT, "Caf\xE9\tXYZW"));
    probe_run run = start_probe("clipboard");
    bool copied = reported(run, "copied", 20000);
    std::string ansi = get_text(CF_TEXT), oem = get_text(CF_OEMTEXT);
    HWND window = probe_main_window(run, 1000);
    if (window)
        PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(wait_probe(run), 0);
    ASSERT_TRUE(copied);

    const char changed[] = "event 1 200 0 0 0 0 0";
    EXPECT_EQ(probe_report_lines(run), (lines{
        "step start", "field [] caret 0",
        "step two letters", changed, changed, "field [ab] caret 2",
        "step Right three times", "field [ab] caret 5",
        // Pasted at the end of the text, cut to the room left, the tab as "?"; the
        // caret goes back to the end of the text, before what was pasted.
        "step Control+V past the end", changed, "field [abCaf\\x82?X] caret 2",
        "step Control+V into the full field", changed, "field [abCaf\\x82?X] caret 2",
        "step Delete", changed, "field [abaf\\x82?X] caret 2",
        "step Shift+Insert with room for one", changed, "field [abCaf\\x82?X] caret 2",
        "step Control+V with an empty clipboard", "field [abCaf\\x82?X] caret 2",
        "step Control+C", "field [abCaf\\x82?X] caret 2",
        "copied",
    }));
    EXPECT_EQ(oem, "abCaf\x82?X");
    EXPECT_EQ(ansi, "abCaf\xE9?X");
}

}  // namespace
