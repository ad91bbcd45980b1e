// Bitmap areas: an off-screen picture as large as the area, made of the background and
// an image from a .bmp file or from the application's pixels, which painting copies.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "termw32.h"
#include "win_internal.h"

namespace {

// The screens' own grey, so that an area shows nothing where it has no image.
const COLORREF background = RGB(192, 192, 192);

// Ends the program unless the image lies wholly inside the area. Offsets are known to be
// non-negative before they are subtracted, so the comparison cannot overflow as image_x + width
// could. In an area 100 wide, a 20 wide image at 90 is refused because 20 > 10; a 10 wide one fits
// exactly.
void check_fit(const object *area, int32_t width, int32_t height, int32_t image_x,
               int32_t image_y)
{
    if (width < 0 || height < 0 || image_x < 0 || image_y < 0 ||
        width > area->x_size - image_x || height > area->y_size - image_y)
        win_fatal_format("image of %d x %d at %d,%d does not fit in the area (%d x %d)", width,
                     height, image_x, image_y, area->x_size, area->y_size);
}

// Paints over the whole picture, so anything drawn earlier is lost. The area's bitmap must already
// be selected into bitmap_dc, and both callers hold screen_lock.
void fill_background(const object *area)
{
    RECT r = {0, 0, area->x_size, area->y_size};
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(area->bitmap_dc, &r, brush);
    DeleteObject(brush);
}

// The area's picture and the memory context that holds it, filled with the background.
// False when the system refuses either; nothing is then left behind.
bool make_picture(object *area)
{
    EnterCriticalSection(&screen_lock);
    HDC window_dc = GetDC(main_window);
    HDC dc = CreateCompatibleDC(window_dc);
    // Made from the window's context, not from dc: a fresh memory context holds a monochrome
    // bitmap, and a bitmap compatible with it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(window_dc, area->x_size, area->y_size);
    ReleaseDC(main_window, window_dc);
    bool made = dc && bitmap;
    if (made) {
        area->bitmap_dc = dc;
        area->bitmap = bitmap;
        // The previous bitmap is kept because a bitmap must be selected out of its context before
        // it can be deleted.
        area->old_bitmap = SelectObject(dc, bitmap);
        // Set even when no file was named: it tells that the picture exists, if only as plain
        // background.
        area->has_image = 1;
        fill_background(area);
    } else {
        if (dc)
            DeleteDC(dc);
        if (bitmap)
            DeleteObject(bitmap);
    }
    LeaveCriticalSection(&screen_lock);
    return made;
}

// A .bmp file, named in the OEM code page; null when it cannot be loaded.
HBITMAP load_file(const char *path, int32_t *width, int32_t *height)
{
    char ansi[MAX_PATH];
    size_t n = strlen(path);
    // oem_to_ansi_string is given no size for its output, so the length is checked first; the
    // limit leaves room for the terminating NUL.
    if (n >= sizeof ansi)
        return nullptr;
    oem_to_ansi_string(path, ansi);
    HBITMAP image =
        (HBITMAP)LoadImageA(nullptr, ansi, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    BITMAP info;
    // width and height are written only on success. The caller owns the returned bitmap.
    if (image && GetObjectA(image, sizeof info, &info) == sizeof info) {
        *width = info.bmWidth;
        *height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
        return image;
    }
    if (image)
        DeleteObject(image);
    return nullptr;
}

void copy_image(object *area, HBITMAP image)
{
    EnterCriticalSection(&screen_lock);
    HDC source = CreateCompatibleDC(area->bitmap_dc);
    HGDIOBJ old = SelectObject(source, image);
    BitBlt(area->bitmap_dc, area->image_x, area->image_y, area->image_x_size, area->image_y_size,
           source, 0, 0, SRCCOPY);
    // Deselects the image, which create_bitmap deletes right after this call; GDI does not delete
    // a bitmap that is still selected.
    SelectObject(source, old);
    DeleteDC(source);
    LeaveCriticalSection(&screen_lock);
}

}  // namespace

void create_bitmap(int32_t x, int32_t y, int32_t x_size, int32_t y_size, const char *path,
                   int32_t id)
{
    object o = begin_object("create_bitmap()", OBJ_BITMAP, id);
    set_geometry(&o, x, y, x_size, y_size, 1, 0);
    // A bad id or an overlap ends the program here, before any graphics object has been made.
    place_object(&o);

    HBITMAP image = nullptr;
    if (path && path[0]) {
        image = load_file(path, &o.image_x_size, &o.image_y_size);
        if (!image)
            win_fatal_format("cannot load bitmap %s", path);
        if (o.image_x_size > x_size || o.image_y_size > y_size) {
            DeleteObject(image);
            win_fatal_format("image of %d x %d does not fit in the area (%d x %d)", o.image_x_size,
                         o.image_y_size, x_size, y_size);
        }
        // Centres the image, with an odd pixel going to the right or bottom: 41 wide in an area of
        // 100 starts at 29 and leaves 30 after it.
        o.image_x = (x_size - o.image_x_size) / 2;
        o.image_y = (y_size - o.image_y_size) / 2;
    }
    if (!make_picture(&o)) {
        if (image)
            DeleteObject(image);
        win_fatal_error("cannot create bitmap");
    }
    if (image) {
        copy_image(&o, image);
        DeleteObject(image);
    }
    // The appended record takes over the picture's handles, so they are not released here.
    finish_object(&o);
}

// Replaces the area's whole picture. pixels holds width * height colours, top row first, without
// padding between rows. A width or height of 0 just clears the area to the background.
void bitmap_put(const uint32_t *pixels, int32_t width, int32_t height, int32_t image_x,
                int32_t image_y, int32_t id)
{
    current_call = "bitmap_put()";
    require_screen();
    object *area = find_object(id);
    if (area->kind != OBJ_BITMAP)
        win_fatal_format("object id %d does not denote a bitmap area", id);
    check_fit(area, width, height, image_x, image_y);

    // A 32-bit top-down DIB holds blue in its lowest byte, the reverse of 0x00BBGGRR.
    size_t count = (size_t)width * (size_t)height;
    // At least one byte is requested, so that a null result means failure even for an empty image.
    uint32_t *bits = (uint32_t *)malloc(count ? count * sizeof *bits : 1);
    if (!bits)
        win_fatal_error("out of heap space");
    for (size_t i = 0; i < count; i++) {
        uint32_t c = pixels[i];
        // Swaps the lowest and third bytes, keeps the second and clears the top one: 0x00112233
        // becomes 0x00332211.
        bits[i] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // The negative height is what marks the rows as running from the top down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    // The position, background and pixels change under one lock, so a paint pass sees either the
    // old picture or the complete new one.
    EnterCriticalSection(&screen_lock);
    area->image_x = image_x;
    area->image_y = image_y;
    area->image_x_size = width;
    area->image_y_size = height;
    fill_background(area);
    if (count)
        SetDIBitsToDevice(area->bitmap_dc, image_x, image_y, (DWORD)width, (DWORD)height, 0, 0,
                          0, (UINT)height, bits, &info, DIB_RGB_COLORS);
    LeaveCriticalSection(&screen_lock);
    free(bits);
    mark_object_dirty(area);
}
