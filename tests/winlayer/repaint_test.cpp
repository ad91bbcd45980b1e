// The repaint list: which rectangles it keeps, how it merges when full, the rectangles
// that objects mark, and what a flush hands to the window system.
#include <gtest/gtest.h>

#include "main_window.h"
#include "win_internal.h"

namespace {

rect32 r(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return {left, top, right, bottom};
}

bool same(const rect32 &a, const rect32 &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Thirty-two small squares in a row: {10 i, 0, 10 i + 5, 5}.
void fill_list(void)
{
    repaint_count = 0;
    for (int32_t i = 0; i < REPAINT_MAX; i++)
        add_repaint_rect(r(10 * i, 0, 10 * i + 5, 5));
    ASSERT_EQ(repaint_count, REPAINT_MAX);
}

TEST(RepaintList, KeepsWhatNoHeldRectangleCovers)
{
    repaint_count = 0;
    add_repaint_rect(r(10, 10, 50, 50));
    add_repaint_rect(r(10, 10, 50, 50));  // equal
    add_repaint_rect(r(20, 20, 30, 30));  // inside
    add_repaint_rect(r(10, 10, 50, 10));  // empty, on the edge
    EXPECT_EQ(repaint_count, 1);
    add_repaint_rect(r(40, 40, 60, 60));  // overlapping is not inside: kept
    add_repaint_rect(r(5, 10, 50, 50));   // one pixel wider on the left
    EXPECT_EQ(repaint_count, 3);
    EXPECT_TRUE(same(repaint_list[1], r(40, 40, 60, 60)));
    EXPECT_TRUE(same(repaint_list[2], r(5, 10, 50, 50)));
    repaint_count = 0;
}

TEST(RepaintList, WhenFullWidensTheHeldRectangleThatSharesMostEdgeRelations)
{
    fill_list();
    // Against square 5, {50, 0, 55, 5}: left, bottom and right relations hold; against
    // every other square two at most. Square 5 alone grows.
    add_repaint_rect(r(51, -1, 54, 4));
    EXPECT_EQ(repaint_count, REPAINT_MAX);
    for (int32_t i = 0; i < REPAINT_MAX; i++) {
        rect32 want = i == 5 ? r(50, -1, 55, 5) : r(10 * i, 0, 10 * i + 5, 5);
        EXPECT_TRUE(same(repaint_list[i], want)) << i;
    }

    // A tie (two relations with every square): the first one grows.
    fill_list();
    add_repaint_rect(r(1000, 1, 1001, 11));
    EXPECT_EQ(repaint_count, REPAINT_MAX);
    EXPECT_TRUE(same(repaint_list[0], r(0, 0, 1001, 11)));
    EXPECT_TRUE(same(repaint_list[1], r(10, 0, 15, 5)));

    // Inside a held one: nothing changes even when full.
    fill_list();
    add_repaint_rect(r(51, 1, 54, 4));
    EXPECT_TRUE(same(repaint_list[5], r(50, 0, 55, 5)));
    EXPECT_TRUE(same(repaint_list[0], r(0, 0, 5, 5)));
    repaint_count = 0;
}

TEST(RepaintList, ObjectsMarkTheirRectangleOnTheCurrentScreen)
{
    screen s = {};
    s.origin_x = 102;
    s.origin_y = 130;
    screen_top = &s;
    object o = {};
    o.x = 3;
    o.y = 4;
    o.x_size = 10;
    o.y_size = 20;
    repaint_count = 0;
    mark_object_dirty(&o);
    request_caret_update(&o);  // a strip one pixel wide, for the caret alone
    ASSERT_EQ(repaint_count, 1);  // the strip lies inside the object's rectangle
    EXPECT_TRUE(same(repaint_list[0], r(105, 134, 115, 154)));
    repaint_count = 0;
    request_caret_update(&o);
    ASSERT_EQ(repaint_count, 1);
    EXPECT_TRUE(same(repaint_list[0], r(105, 134, 106, 154)));
    repaint_count = 0;
    screen_top = nullptr;
}

TEST(RepaintList, FlushInvalidatesEveryRectangleAndEmptiesTheList)
{
    HWND window = CreateWindowExA(0, "STATIC", "repaint", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    main_window = window;
    UpdateWindow(window);
    ValidateRect(window, nullptr);

    // Nothing held: no paint will come, so `painted` is set at once.
    InterlockedExchange(&painted, 0);
    InterlockedExchange(&painting_suspended, 1);
    repaint_count = 0;
    flush_repaints();
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(painting_suspended, 0);
    RECT update;
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));

    add_repaint_rect(r(10, 10, 20, 20));
    add_repaint_rect(r(50, 60, 70, 80));
    flush_repaints();
    EXPECT_EQ(painted, 0);
    EXPECT_EQ(repaint_count, 0);
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(window, got, FALSE), COMPLEXREGION);
    HRGN want = CreateRectRgn(10, 10, 20, 20);
    HRGN second = CreateRectRgn(50, 60, 70, 80);
    CombineRgn(want, want, second, RGN_OR);
    EXPECT_TRUE(EqualRgn(got, want));
    DeleteObject(got);
    DeleteObject(want);
    DeleteObject(second);

    main_window = nullptr;
    DestroyWindow(window);
}

}  // namespace
