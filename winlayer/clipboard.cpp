// Copy and paste between edit fields and the system clipboard, in a text format.
#include <stdlib.h>
#include <string.h>

#include "events.h"

// Carries text between an edit field and the system clipboard. copy_field and paste_field go
// through a temporary zero-terminated copy, because the field's buffer has no terminator;
// clipboard_put and clipboard_get make the system calls, closing the clipboard on every path that
// opened it.
int clipboard_put(const char *text, unsigned format)
{
    if (!OpenClipboard(nullptr))
        return -1;
    if (!EmptyClipboard()) {
        CloseClipboard();
        return -1;
    }
    size_t n = strlen(text) + 1;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, n);
    if (!memory) {
        CloseClipboard();
        return -1;
    }
    void *p = GlobalLock(memory);
    if (!p) {
        GlobalFree(memory);
        CloseClipboard();
        return -1;
    }
    memcpy(p, text, n);
    GlobalUnlock(memory);
    // Ownership passes only on success, so after a failure the block is still ours to free.
    if (!SetClipboardData(format, memory)) {
        CloseClipboard();
        GlobalFree(memory);
        return -1;
    }
    // From here on the memory is the clipboard's.
    return CloseClipboard() ? 0 : -1;
}

int clipboard_get(char *buffer, int32_t size, unsigned format)
{
    if (!OpenClipboard(nullptr))
        return -1;
    // The handle stays the clipboard's: it is read before closing and never freed here.
    HANDLE memory = GetClipboardData(format);
    if (!memory) {
        CloseClipboard();
        return -1;
    }
    const char *p = (const char *)GlobalLock(memory);
    if (!p) {
        CloseClipboard();
        return -1;
    }
    if (size > 0) {
        // At most size - 1 characters arrive, the rest of the buffer NUL.
        strncpy(buffer, p, (size_t)size);
        // strncpy leaves no terminator when the text fills the buffer: with size 4, "abcd" ends up
        // as "abc".
        buffer[size - 1] = 0;
    }
    GlobalUnlock(memory);
    return CloseClipboard() ? 0 : -1;
}

void copy_field(const edit_text *t)
{
    char *text = (char *)malloc((size_t)t->text_length + 1);
    if (!text)
        return;
    memcpy(text, t->buffer, (size_t)t->text_length);
    text[t->text_length] = 0;
    clipboard_put(text, CF_OEMTEXT);
    free(text);
}

void paste_field(edit_text *t)
{
    char *text = (char *)malloc((size_t)t->length + 1);
    if (!text)
        return;
    // If the read fails, the field and its changed flag stay as they were.
    if (clipboard_get(text, t->length + 1, CF_OEMTEXT) == 0)
        paste_text(t, text);
    free(text);
}
