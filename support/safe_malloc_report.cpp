// The debug heap's report file: live blocks with dumps of damaged ones, the recent
// history, and the history records of blocks that once held a damaged byte.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <windows.h>

#include "log.h"
#include "safe_malloc_state.h"

namespace {

// Writes the debug heap's tables to a text file while holding the heap's lock. safe_malloc_report
// is the entry: it opens the stream, prints the live blocks, then a window of the history, then
// searches for one damaged guard byte and prints again the history records whose blocks once
// covered it. The printing functions share report_stream, which is null between reports, so
// open_report must succeed before report_line may run. The heap's tables are only read here.
FILE *report_stream;

const char SEPARATOR[] = "=================================================\n";
const char RULE[] = "-------------------------\n";
// Twice PARTIAL_DUMP, so that the first and last 16384 bytes of a larger block cannot overlap. A
// block of exactly 32768 bytes is still dumped whole.
const size_t WHOLE_DUMP_LIMIT = 0x8000;
const size_t PARTIAL_DUMP = 16384;

// Every report line is flushed at once, so that a report cut short still reads well.
void report_line(const char *format, ...) __attribute__((format(printf, 1, 2)));
void report_line(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(report_stream, format, args);
    va_end(args);
    fflush(report_stream);
}

unsigned long address_value(const void *p)
{
    return (unsigned long)(uintptr_t)p;
}

// A record may hold a null file name, which %s cannot take.
const char *file_text(const char *file)
{
    return file ? file : "";
}

// 16 bytes a line: offset, hex columns, then the bytes as characters.
void dump(const uint8_t *area, size_t length)
{
    // The whole range is probed before the first line, so an area that is only partly readable
    // gives the error line and no bytes.
    if (IsBadReadPtr(area, length)) {
        report_line("ERROR: cannot read data !\n");
        return;
    }
    for (size_t offset = 0; offset < length; offset += 16) {
        // The longest line needs 74 bytes: 6 for offset and bar, 48 for the hex columns, 3 for the
        // second bar, 16 characters and the terminator. Masking the offset to 16 bits keeps it at
        // four digits.
        char line[16 * 4 + 16];
        int n = sprintf(line, "%04X |", (unsigned)(offset & 0xFFFF));
        for (size_t col = 0; col < 16; col++) {
            if (offset + col < length)
                n += sprintf(line + n, " %02X", area[offset + col]);
            else
                n += sprintf(line + n, "   ");
        }
        n += sprintf(line + n, " | ");
        for (size_t col = 0; col < 16; col++) {
            char c = ' ';
            if (offset + col < length) {
                uint8_t b = area[offset + col];
                // Control characters would break up the line; bytes from 0x80 up are written
                // unchanged.
                c = b < 0x20 || b == 0x7F ? '.' : (char)b;
            }
            line[n++] = c;
        }
        line[n] = '\0';
        report_line("%s\n", line);
    }
}

void report_live(LiveBlockRecord *r)
{
    report_line("%s", RULE);
    report_line("time_stamp  : %ld\n", (long)r->time_stamp);
    report_line("last_check  : %ld\n", (long)r->last_check);
    report_line("source_file : %.20s\n", file_text(r->source_file));
    report_line("source_line : %ld\n", (long)r->source_line);
    report_line("thread_id   : %d\n", (int)r->thread_id);
    report_line("address     : %08lX\n", address_value(r->address));
    report_line("size        : %d\n", (int)r->size);
    report_line("padding     : (%d,%d)\n", (int)r->pad_before, (int)r->pad_after);
    report_line("%s", RULE);
    // A block is laid out as pad_before guard bytes, size caller bytes, pad_after guard bytes. The
    // rear guards follow the last caller byte directly, without rounding, so an overrun of one
    // byte already shows.
    const uint8_t *front = r->address - r->pad_before;
    const uint8_t *rear = r->address + r->size;
    bool front_intact = safe_malloc_guard_intact(front, (size_t)r->pad_before);
    bool rear_intact = safe_malloc_guard_intact(rear, (size_t)r->pad_after);
    if (front_intact && rear_intact)
        return;
    if (!front_intact) {
        report_line("before (CORRUPTED):\n");
        dump(front, (size_t)r->pad_before);
    }
    if (r->size > WHOLE_DUMP_LIMIT) {
        report_line("data (first 16K):\n");
        dump(r->address, PARTIAL_DUMP);
        report_line("data (last 16K):\n");
        // The offsets of this second dump start again at 0000; they are not positions within the
        // block.
        dump(r->address + r->size - PARTIAL_DUMP, PARTIAL_DUMP);
    } else {
        report_line("data:\n");
        dump(r->address, r->size);
    }
    if (!rear_intact) {
        report_line("after (CORRUPTED):\n");
        dump(rear, (size_t)r->pad_after);
    }
    report_line("%s", RULE);
}

void report_history_record(const HistoryRecord *h)
{
    report_line("%s", RULE);
    report_line("time_stamp  : %ld\n", (long)h->time_stamp);
    report_line("source_file : %.20s\n", file_text(h->source_file));
    report_line("source_line : %ld\n", (long)h->source_line);
    report_line("thread_id   : %d\n", (int)h->thread_id);
    report_line("address     : %08lX\n", address_value(h->address));
    report_line("size        : %d\n", (int)h->size);
    report_line("padding     : (%d,%d)\n", (int)h->pad_before, (int)h->pad_after);
    report_line("%s", RULE);
}

// The newest records before the ring first wraps, the oldest held ones after.
void reported_history(int32_t *first, int32_t *count)
{
    const SafeMallocState &s = safe_malloc_state;
    // At position 2500 before the first wrap, records 1500 to 2499 are chosen; at position 300,
    // records 0 to 299. Once the ring is full, history_position is the oldest record, and the
    // window starts there.
    if (s.history_high_water < SAFE_MALLOC_HISTORY) {
        *first = s.history_position > SAFE_MALLOC_REPORTED_HISTORY
                     ? s.history_position - SAFE_MALLOC_REPORTED_HISTORY
                     : 0;
        *count = s.history_position - *first;
    } else {
        *first = s.history_position;
        *count = SAFE_MALLOC_REPORTED_HISTORY;
    }
}

// The window may run over the end of the ring: with first 99500, k = 500 gives record 0.
const HistoryRecord *reported_record(int32_t first, int32_t k)
{
    return &safe_malloc_state.history[(first + k) % SAFE_MALLOC_HISTORY];
}

// The first byte that is not a guard byte, front guards before rear guards, live records
// in table order; null when every guard is intact.
const uint8_t *first_damaged_byte(void)
{
    const SafeMallocState &s = safe_malloc_state;
    for (int32_t i = 0; i < s.live_count; i++) {
        const LiveBlockRecord &r = s.live[i];
        const uint8_t *guards[2] = {r.address - r.pad_before, r.address + r.size};
        const int32_t lengths[2] = {r.pad_before, r.pad_after};
        for (int g = 0; g < 2; g++) {
            // An unreadable guard area is passed over, not counted as damage, and the search goes
            // on.
            if (IsBadReadPtr(guards[g], (size_t)lengths[g]))
                continue;
            for (int32_t k = 0; k < lengths[g]; k++) {
                if (guards[g][k] != SAFE_MALLOC_GUARD_BYTE)
                    return guards[g] + k;
            }
        }
    }
    return NULL;
}

// Looks up one damaged byte only, and only in the same window that the history section printed.
// Allocation and release records both match, so one former block can appear twice.
void report_former_owners(void)
{
    const uint8_t *damaged = first_damaged_byte();
    if (!damaged)
        return;
    const uintptr_t byte = (uintptr_t)damaged;
    report_line("FORMER-OWNERS\n");
    report_line("=============\n");
    int32_t first, count;
    reported_history(&first, &count);
    for (int32_t k = 0; k < count; k++) {
        const HistoryRecord *h = reported_record(first, k);
        // The range includes the guards and excludes its end: address 0x1010, size 100 and padding
        // (16,8) cover 0x1000 up to, but not including, 0x107C.
        uintptr_t start = (uintptr_t)h->address - (uintptr_t)h->pad_before;
        uintptr_t end = (uintptr_t)h->address + h->size + (uintptr_t)h->pad_after;
        if (start <= byte && byte < end)
            report_history_record(h);
    }
    report_line("DONE\n");
    report_line("====\n");
}

bool open_report(void)
{
    // The 16 spare bytes leave room for the report's name after the longest directory.
    char path[MAX_PATH + 16];
    int32_t n = module_file_name(path, MAX_PATH);
    char *slash = strrchr(path, '\\');
    n = slash ? (int32_t)(slash + 1 - path) : 0;
    strcpy(path + n, "heap1.out");
    // Append mode would otherwise add to the report of an earlier call.
    remove(path);
    report_stream = fopen(path, "a");
    if (!report_stream)
        return false;
    report_line("%s", SEPARATOR);
    return true;
}

}  // namespace

void safe_malloc_report(void)
{
    SafeMallocState &s = safe_malloc_state;
    safe_malloc_lock();
    // If the file cannot be opened, the report is skipped, but the lock is still released below.
    if (report_stream || open_report()) {
        for (int32_t i = 0; i < s.live_count; i++)
            report_live(&s.live[i]);
        report_line("SAFE-MALLOC HISTORY\n");
        report_line("===================\n");
        int32_t first, count;
        reported_history(&first, &count);
        for (int32_t k = 0; k < count; k++)
            report_history_record(reported_record(first, k));
        report_former_owners();
        report_line("%s", SEPARATOR);
        fclose(report_stream);
        // Back to null, so that the next call opens a new file instead of writing to a closed
        // stream.
        report_stream = NULL;
    }
    safe_malloc_unlock();
}
