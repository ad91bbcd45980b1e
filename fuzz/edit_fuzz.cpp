// Fuzz target: any sequence of key codes and pastes on an edit field of any length, its
// buffer a heap block of exactly that length. Checked after every step: the text fits
// the field and the caret stands within it; no byte is there that was neither typed nor
// pasted; caret moves leave the text alone and deletions only take bytes out; codes
// that are no editing key change nothing; a step that changes the text says so, and
// only a paste leaves a blank at the end; and the text, the caret, the mode and the
// change are exactly those of a model of the steps as edit_steps.h states them (where
// a typed byte lands, where the caret goes, what a paste puts in and in which order).
#include <assert.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "edit_steps.h"
#include "keys.h"

namespace {

// The operations, one input byte each: the editing keys of the table below by their
// place in it; PASTE takes a count byte and that many bytes; TYPE_NEXT types the byte
// that follows, any value; ANY_CODE takes two bytes as a signed code of any kind; a
// byte of FIRST_TYPED or more is typed as it is.
const int32_t editing_keys[] = {
    KEY_LEFT,     KEY_RIGHT,     KEY_HOME,       KEY_END,       KEY_CONTROL_LEFT,
    KEY_CONTROL_RIGHT, KEY_DELETE, KEY_BACKSPACE, KEY_CONTROL_T, KEY_INSERT,
};
const int32_t EDITING_KEYS = (int32_t)(sizeof editing_keys / sizeof editing_keys[0]);
enum { PASTE = EDITING_KEYS, TYPE_NEXT, ANY_CODE, FIRST_TYPED };

bool moves_only(int32_t code)
{
    return code == KEY_LEFT || code == KEY_RIGHT || code == KEY_HOME || code == KEY_END ||
           code == KEY_CONTROL_LEFT || code == KEY_CONTROL_RIGHT || code == KEY_INSERT;
}

struct counts {
    int32_t of[256];  // non-blank bytes of the text
};

counts count_text(const edit_text *t)
{
    counts c = {};
    for (int32_t i = 0; i < t->text_length; i++)
        if (t->buffer[i] != ' ')
            c.of[(unsigned char)t->buffer[i]]++;
    return c;
}

std::string text_of(const edit_text *t)
{
    return std::string(t->buffer, (size_t)t->text_length);
}

bool is_subsequence(const std::string &part, const std::string &whole)
{
    size_t j = 0;
    for (size_t i = 0; i < whole.size() && j < part.size(); i++)
        if (whole[i] == part[j])
            j++;
    return j == part.size();
}

void check_field(const edit_text *t)
{
    assert(t->text_length >= 0 && t->text_length <= t->length);
    assert(t->cursor_col >= 0 && t->cursor_col <= t->length);
}

// The edit steps worked out as edit_steps.h states them, on a string: the model that
// each step is compared with, text, caret, mode and change alike.
struct Model {
    int32_t length;
    std::string text;
    int32_t caret;
    bool insert;
    bool changed;
};

bool word_byte(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           c == '_' || c >= 0x80;
}

int32_t text_end(const Model &m)
{
    return (int32_t)m.text.size();
}

void drop_end_blanks(Model &m)
{
    size_t keep = m.text.find_last_not_of(' ');
    m.text.resize(keep == std::string::npos ? 0 : keep + 1);
}

void model_type(Model &m, int32_t c)
{
    if (c < 32 || c > 255 || c == 127 || m.caret == m.length)
        return;
    if (m.insert && text_end(m) == m.length)
        return;
    bool placed = true;
    if (m.caret < text_end(m) && m.insert)
        m.text.insert((size_t)m.caret, 1, (char)c);
    else if (m.caret < text_end(m))
        m.text[(size_t)m.caret] = (char)c;
    else if (c != ' ')
        m.text += std::string((size_t)(m.caret - text_end(m)), ' ') + (char)c;
    else
        placed = false;
    if (placed) {
        drop_end_blanks(m);
        m.changed = true;
    }
    m.caret++;
}

// Takes out n bytes from the caret on (n > 0, within the text).
void model_take(Model &m, size_t n)
{
    m.text.erase((size_t)m.caret, n);
    drop_end_blanks(m);
    m.changed = true;
}

void model_delete_word(Model &m)
{
    if (m.caret >= text_end(m))
        return;
    const unsigned char first = (unsigned char)m.text[(size_t)m.caret];
    size_t n = 1;
    if (first == ' ' || word_byte(first)) {
        while (m.caret + n < m.text.size()) {
            unsigned char c = (unsigned char)m.text[m.caret + n];
            if (first == ' ' ? c != ' ' : !word_byte(c))
                break;
            n++;
        }
    }
    model_take(m, n);
}

void model_word_left(Model &m)
{
    if (m.text.empty())
        return;
    if (m.caret > text_end(m)) {
        m.caret = text_end(m);
        return;
    }
    int32_t last = m.caret - 1;  // the nearest word byte before the caret
    while (last >= 0 && !word_byte((unsigned char)m.text[(size_t)last]))
        last--;
    if (last < 0)
        return;
    int32_t start = last;
    while (start > 0 && word_byte((unsigned char)m.text[(size_t)start - 1]))
        start--;
    m.caret = start;
}

void model_word_right(Model &m)
{
    if (m.caret >= text_end(m))
        return;
    int32_t to = m.caret;
    while (to < text_end(m) && word_byte((unsigned char)m.text[(size_t)to]))
        to++;
    while (to < text_end(m) && !word_byte((unsigned char)m.text[(size_t)to]))
        to++;
    if (to < m.length)
        m.caret = to;
}

void model_key(Model &m, int32_t code)
{
    switch (code) {
    case KEY_LEFT: m.caret = m.caret > 0 ? m.caret - 1 : 0; break;
    case KEY_RIGHT: m.caret = m.caret < m.length ? m.caret + 1 : m.length; break;
    case KEY_HOME: m.caret = 0; break;
    case KEY_END: m.caret = text_end(m); break;
    case KEY_CONTROL_LEFT: model_word_left(m); break;
    case KEY_CONTROL_RIGHT: model_word_right(m); break;
    case KEY_DELETE:
        if (m.caret < text_end(m))
            model_take(m, 1);
        break;
    case KEY_BACKSPACE:
        if (m.caret > 0 && --m.caret < text_end(m))
            model_take(m, 1);
        break;
    case KEY_CONTROL_T: model_delete_word(m); break;
    case KEY_INSERT: m.insert = !m.insert; break;
    default: model_type(m, code); break;
    }
}

void model_paste(Model &m, const char *text)
{
    std::string in;
    for (const char *p = text; *p && text_end(m) + (int32_t)in.size() < m.length; p++) {
        unsigned char c = (unsigned char)*p;
        in += c < 32 || c == 127 ? '?' : (char)c;
    }
    if (m.caret > text_end(m))
        m.caret = text_end(m);
    m.text.insert((size_t)m.caret, in);
    m.changed = true;
}

void check_model(const edit_text *t, const Model &m)
{
    assert(text_of(t) == m.text);
    assert(t->cursor_col == m.caret);
    assert((t->insert_mode != 0) == m.insert);
    assert((t->changed != 0) == m.changed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    // Bytes 0 and 1: the field's length, 1 to 512; byte 2: insert mode (bit 0).
    int32_t length = 1 + (data[0] | (data[1] & 1) << 8);
    edit_text t = {};
    t.length = length;
    t.buffer = (char *)malloc((size_t)length);
    t.insert_mode = data[2] & 1;
    Model model = {length, "", 0, t.insert_mode != 0, false};

    size_t i = 3;
    while (i < size) {
        uint8_t op = data[i++];
        const std::string before = text_of(&t);
        const counts had = count_text(&t);
        const int32_t caret = t.cursor_col;
        counts added = {};  // what this step brings in
        bool pasted = false;
        t.changed = 0;
        model.changed = false;

        if (op == PASTE) {
            size_t n = i < size ? data[i++] : 0;
            if (n > size - i)
                n = size - i;
            // The clipboard's text up to its first NUL, in a block of exactly its size.
            size_t end = 0;
            while (end < n && data[i + end] != 0)
                end++;
            char *text = (char *)malloc(end + 1);
            memcpy(text, data + i, end);
            text[end] = 0;
            i += n;
            for (size_t k = 0; k < end; k++) {
                unsigned char c = (unsigned char)text[k];
                added.of[c < 32 || c == 127 ? '?' : c]++;
            }
            paste_text(&t, text);
            model_paste(model, text);
            free(text);
            pasted = true;
            // Inserted before the caret (or the end of the text), the caret staying.
            int32_t room = length - (int32_t)before.size();
            int32_t n_in = (int32_t)end < room ? (int32_t)end : room;
            assert(t.text_length == (int32_t)before.size() + n_in);
            assert(t.cursor_col == (caret < (int32_t)before.size() ? caret : (int32_t)before.size()));
            assert(t.changed);
        } else {
            int32_t code;
            if (op < EDITING_KEYS) {
                code = editing_keys[op];
            } else if (op == TYPE_NEXT) {
                code = i < size ? data[i++] : 0;
            } else if (op == ANY_CODE) {
                uint8_t low = i < size ? data[i++] : 0, high = i < size ? data[i++] : 0;
                code = (int16_t)(low | high << 8);
            } else {
                code = op;
            }
            const int32_t mode = t.insert_mode;
            bool typed = code >= 32 && code <= 255;
            if (typed)
                added.of[code]++;
            bool taken = edit_step(&t, code);
            if (taken)
                model_key(model, code);
            const std::string after = text_of(&t);
            bool editing = typed;
            for (int32_t k : editing_keys)
                editing |= code == k;
            assert(taken == editing);
            if (!taken) {
                // Every other code is handed back with the field as it was.
                assert(after == before && t.cursor_col == caret && t.insert_mode == mode &&
                       !t.changed);
            } else if (code == 127 || (typed && caret >= length)) {
                assert(after == before && t.cursor_col == caret);
            } else if (moves_only(code)) {
                assert(after == before);
            } else if (!typed) {
                assert(is_subsequence(after, before));  // deletions only take bytes out
            }
        }

        check_field(&t);
        check_model(&t, model);
        const std::string after = text_of(&t);
        const counts has = count_text(&t);
        for (int c = 0; c < 256; c++)
            assert(has.of[c] <= had.of[c] + added.of[c]);
        if (after != before)
            assert(t.changed);
        if (after != before && !pasted)
            assert(after.empty() || after.back() != ' ');
    }
    free(t.buffer);
    return 0;
}
