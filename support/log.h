// The process-wide log file, and two small process helpers beside it.
//
// The log starts closed; while it is closed log_printf only takes and releases the
// log's lock. Once opened, each line may start with a date, time and milliseconds
// stamp, and the file is moved to a single backup once it reaches its size limit.
#pragma once

#include <stdint.h>

#include <windef.h>
#include <minwinbase.h>  // SYSTEMTIME

enum {
    LOG_NAME_MAX = 260,  // room for a file name, terminator included
    LOG_STAMP_MAX = 32,  // room for the longest stamp, terminator included
};

// Opens (appends to) current_name as the log; an open log is closed first. backup_name
// receives the full file at rotation, once the stream position reaches size_limit.
// Returns 0, or -1 when a name is too long or the file cannot be opened (the log is then
// closed).
int log_open(const char *current_name, const char *backup_name, int32_t size_limit,
             int date_switch, int time_switch, int milliseconds_switch);
void log_close(void);

// Formats like printf and appends to the log; a stamp starts every line.
void log_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The stamp that starts a line written at the local time `now` with the given switches:
// "yy/mm/dd " for the date, "hh:mm:ss" for the time, ".mmm" for the milliseconds, then
// " : ". Empty when every switch is off. Returns the length.
int log_format_stamp(char *out, const SYSTEMTIME *now, int date_switch, int time_switch,
                     int milliseconds_switch);

// Suspends the calling thread for n seconds (a negative n counts as 0).
void sleep_seconds(int32_t n);

// The full path of the program's own file, cut to size bytes with the terminator.
// Returns the length stored (0 on failure or when size < 1).
int32_t module_file_name(char *buffer, int32_t size);
