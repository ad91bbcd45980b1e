// The message box: its layout in the window, what closes it, and the system's box when
// no screen exists yet.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>

#include "probe_runner.h"

namespace {

typedef std::vector<std::string> lines;

const int F = 24;  // the font height of the probe's window

struct rect {
    int x = -1, y = -1, w = -1, h = -1;
};

struct shown_object {
    std::string kind;
    int id = 0;
    rect r;
    std::string text;
};

struct box_report {
    int widest = -1, title = -1, label = -1;  // measured by the probe
    int window_w = -1, window_h = -1;
    rect box;
    int inside_w = -1, inside_h = -1;
    std::vector<shown_object> objects;
    lines rest;  // what follows the layout
};

box_report parse(const lines &report)
{
    box_report b;
    for (const std::string &l : report) {
        char kind[16], text[128] = "";
        shown_object o;
        if (sscanf(l.c_str(), "measured %d %d %d", &b.widest, &b.title, &b.label) == 3)
            continue;
        if (sscanf(l.c_str(), "window %d %d", &b.window_w, &b.window_h) == 2)
            continue;
        if (sscanf(l.c_str(), "box %d %d %d %d", &b.box.x, &b.box.y, &b.box.w, &b.box.h) == 4)
            continue;
        if (sscanf(l.c_str(), "inside %d %d", &b.inside_w, &b.inside_h) == 2)
            continue;
        if (sscanf(l.c_str(), "%15s %d %d %d %d %d [%127[^]]]", kind, &o.id, &o.r.x, &o.r.y,
                   &o.r.w, &o.r.h, text) >= 6 &&
            (std::string(kind) == "text" || std::string(kind) == "button")) {
            o.kind = kind;
            o.text = text;
            b.objects.push_back(o);
            continue;
        }
        b.rest.push_back(l);
    }
    return b;
}

// Checks the layout of a box for a message of `total` lines that shows the lines
// expected_texts and the button `label`, closed by closer, and returns what the probe
// reported.
box_report expect_box(const char *kind, const char *closer, int total, const std::string &label,
                      const lines &expected_texts)
{
    int status = 0;
    box_report b = parse(run_probe("msgbox", std::string(kind) + " " + closer, &status));
    EXPECT_EQ(status, 0);
    int n = (int)expected_texts.size();
    int W = b.window_w, H = b.window_h;
    EXPECT_GT(W, 0);

    // Sized to the message with margins of 12 pixels and the title bar, or to the
    // window when the message is larger; centred in the window.
    EXPECT_GT(b.widest, 0);
    int button_width = b.label + 12;
    int width = std::max(std::max(b.widest, b.title + 12), button_width) + 12;
    if (width > W) {
        width = W;
        button_width = std::min(button_width, W - 8);
    }
    int height = (total + 5) * F + 17;
    if (height > H)
        height = H;
    EXPECT_EQ(b.box.w, width);
    EXPECT_EQ(b.box.h, height);
    EXPECT_EQ(b.box.x, W / 2 - b.box.w / 2);
    EXPECT_EQ(b.box.y, H / 2 - b.box.h / 2);
    // Inside: two pixels of frame all round and a title bar F + 4 high.
    EXPECT_EQ(b.inside_w, b.box.w - 4);
    EXPECT_EQ(b.inside_h, b.box.h - F - 8);

    // One text object per line shown, ids from 100, one band of F each after an empty
    // one, then the button after another empty band.
    EXPECT_EQ((int)b.objects.size(), n + 1);
    if ((int)b.objects.size() != n + 1)
        return b;
    for (int i = 0; i < n; i++) {
        SCOPED_TRACE(i);
        const shown_object &o = b.objects[(size_t)i];
        EXPECT_EQ(o.kind, "text");
        EXPECT_EQ(o.id, 100 + i);
        EXPECT_EQ(o.r.x, 4);
        EXPECT_EQ(o.r.y, (i + 1) * F);
        EXPECT_EQ(o.r.w, b.inside_w - 4);
        EXPECT_EQ(o.r.h, F);
        EXPECT_EQ(o.text, expected_texts[(size_t)i]);
    }
    const shown_object &button = b.objects.back();
    EXPECT_EQ(button.kind, "button");
    EXPECT_EQ(button.id, 10);
    EXPECT_EQ(button.text, label);
    EXPECT_EQ(button.r.w, button_width);
    EXPECT_EQ(button.r.x, b.inside_w / 2 - button.r.w / 2);
    EXPECT_EQ(button.r.y, (n + 2) * F);
    EXPECT_EQ(button.r.h, F + 9);

    EXPECT_EQ(b.rest, (lines{"open after other keys: yes",
                             "returned to the screen with the focus on 200", "done"}));
    return b;
}

TEST(Message, OneLineUnderAWiderLabelClosedByEnter)
{
    // The figures for Tahoma 24: 161 high, the text at 24, the button at 72, 33 high.
    box_report b = expect_box("one", "enter", 1, "Close this message", {"Hello"});
    EXPECT_EQ(b.box.h, 161);
    ASSERT_EQ(b.objects.size(), 2u);
    EXPECT_EQ(b.objects[0].r.y, 24);
    EXPECT_EQ(b.objects[1].r.y, 72);
    EXPECT_EQ(b.objects[1].r.h, 33);
}

TEST(Message, ThreeLinesUnderAWiderTitleClosedByAClickOnTheButton)
{
    expect_box("three", "click", 3, "Close", {"first", "second", "third"});
}

TEST(Message, AMessageLargerThanTheWindowShowsItsFirstLinesClosedByEscape)
{
    // 30 lines in a window 523 pixels high inside: (523 - 17) / 24 - 5 = 16 lines. The
    // first line and the label are wider than the window: the box takes its width,
    // the button 8 pixels less.
    lines first = {std::string(70, 'W')};
    for (int i = 2; i <= 16; i++)
        first.push_back("line " + std::to_string(i));
    expect_box("long", "escape", 30, std::string(45, 'W'), first);
}

TEST(Message, AccentedTextsAreMeasuredAndDrawnConvertedOnce)
{
    expect_run("msgbox_accents", {"accented texts: as drawn once converted"});
}

TEST(Message, BeforeAnyScreenTheSystemsBoxShowsTheMessage)
{
    probe_run run = start_probe("msgbox_system");
    // The title in the ANSI code page: "Caf\x82" in the OEM one.
    HWND box = probe_window_titled(run, "Caf\xE9");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(message_box_text(box), "Line one\nline two");
    char label[32] = "";
    GetDlgItemTextA(box, IDOK, label, sizeof label);
    EXPECT_STREQ(label, "OK");
    EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);
    dismiss_message_box(box);
    EXPECT_EQ(wait_probe(run), 0);
    EXPECT_EQ(probe_report_lines(run), (lines{"returned", "done"}));
}

}  // namespace
