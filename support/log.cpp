// The log file: stamps, rotation and the lazily created lock.
#include "log.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

namespace {

struct LogState {
    FILE *stream;  // null while the log is closed
    char current_name[LOG_NAME_MAX];
    char backup_name[LOG_NAME_MAX];
    int32_t size_limit;
    int date_switch;
    int time_switch;
    int milliseconds_switch;
    int at_line_start;  // the previous format string ended with a line feed
};

LogState log_state;

CRITICAL_SECTION log_section;
volatile LONG log_lock_guard;
volatile LONG log_lock_ready;

// The first caller to swap 7 into the guard creates the critical section; any other
// first caller yields until it is ready. The lock is never deleted.
void log_lock(void)
{
    if (!log_lock_ready) {
        if (InterlockedExchange(&log_lock_guard, 7) == 7) {
            while (!log_lock_ready)
                Sleep(0);
        } else {
            InitializeCriticalSection(&log_section);
            InterlockedExchange(&log_lock_ready, 1);
        }
    }
    EnterCriticalSection(&log_section);
}

void log_unlock(void)
{
    if (log_lock_ready)
        LeaveCriticalSection(&log_section);
}

bool copy_name(char *to, const char *from)
{
    size_t n = strlen(from);
    if (n >= LOG_NAME_MAX)
        return false;
    memcpy(to, from, n + 1);
    return true;
}

// Keeps one previous generation: the full file replaces the backup and a new, empty
// file continues under the current name.
void log_rotate_if_full(void)
{
    long position = ftell(log_state.stream);
    if (position < 0 || position < (long)log_state.size_limit)
        return;
    fclose(log_state.stream);
    remove(log_state.backup_name);
    rename(log_state.current_name, log_state.backup_name);
    log_state.stream = fopen(log_state.current_name, "w");
}

}  // namespace

int log_open(const char *current_name, const char *backup_name, int32_t size_limit,
             int date_switch, int time_switch, int milliseconds_switch)
{
    int result = -1;
    log_lock();
    if (log_state.stream) {
        fclose(log_state.stream);
        log_state.stream = NULL;
    }
    if (current_name && backup_name && copy_name(log_state.current_name, current_name) &&
        copy_name(log_state.backup_name, backup_name)) {
        log_state.size_limit = size_limit;
        log_state.date_switch = date_switch;
        log_state.time_switch = time_switch;
        log_state.milliseconds_switch = milliseconds_switch;
        log_state.at_line_start = 1;
        log_state.stream = fopen(current_name, "a");
        if (log_state.stream)
            result = 0;
    }
    log_unlock();
    return result;
}

void log_close(void)
{
    log_lock();
    if (log_state.stream) {
        fclose(log_state.stream);
        log_state.stream = NULL;
    }
    log_unlock();
}

int log_format_stamp(char *out, const SYSTEMTIME *now, int date_switch, int time_switch,
                     int milliseconds_switch)
{
    int n = 0;
    out[0] = '\0';
    if (!date_switch && !time_switch && !milliseconds_switch)
        return 0;
    if (date_switch)
        n += sprintf(out + n, "%02d/%02d/%02d ", now->wYear % 100, now->wMonth, now->wDay);
    if (time_switch)
        n += sprintf(out + n, "%02d:%02d:%02d", now->wHour, now->wMinute, now->wSecond);
    if (milliseconds_switch)
        n += sprintf(out + n, ".%03lu", (unsigned long)now->wMilliseconds);
    n += sprintf(out + n, " : ");
    return n;
}

void log_printf(const char *format, ...)
{
    log_lock();
    if (log_state.stream && format) {
        if (log_state.at_line_start) {
            SYSTEMTIME now;
            GetLocalTime(&now);
            char stamp[LOG_STAMP_MAX];
            if (log_format_stamp(stamp, &now, log_state.date_switch, log_state.time_switch,
                                 log_state.milliseconds_switch) > 0)
                fputs(stamp, log_state.stream);
        }
        va_list args;
        va_start(args, format);
        vfprintf(log_state.stream, format, args);
        va_end(args);
        fflush(log_state.stream);
        size_t length = strlen(format);
        log_state.at_line_start = length > 0 && format[length - 1] == '\n';
        log_rotate_if_full();
    }
    log_unlock();
}

void sleep_seconds(int32_t n)
{
    // Whole seconds; a negative count sleeps none and a huge one is bounded, so that
    // n * 1000 never wraps into a different (or infinite) Sleep count.
    if (n < 0)
        n = 0;
    if (n > 4000000)
        n = 4000000;
    Sleep((DWORD)n * 1000);
}

int32_t module_file_name(char *buffer, int32_t size)
{
    if (!buffer || size < 1)
        return 0;
    DWORD n = GetModuleFileNameA(NULL, buffer, (DWORD)size);
    // A path cut to fit may come back without a terminator.
    if (n >= (DWORD)size)
        n = (DWORD)size - 1;
    buffer[n] = '\0';
    return (int32_t)n;
}
