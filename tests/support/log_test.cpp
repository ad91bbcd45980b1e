// The log file: stamps, rotation, a closed log, several writers; and the two process
// helpers beside it.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include <windows.h>

#include "log.h"
#include "text_file.h"

namespace {

// Scratch names unique to this process and tag, in the temporary directory.
std::string scratch(const char *tag)
{
    char dir[MAX_PATH];
    // GetTempPathA gives a path that already ends in a backslash, so the format below puts none
    // between folder and name.
    GetTempPathA(sizeof dir, dir);
    char path[MAX_PATH + 64];
    snprintf(path, sizeof path, "%slog_test_%lu_%s.txt", dir, GetCurrentProcessId(), tag);
    // A process number can come round again, so a file left under the same name is removed; the
    // tests count on starting with neither log nor backup.
    remove(path);
    return path;
}

// Bytes as stored, so a line end counts as two (CR LF), unlike in the text that read_text returns.
// Only the low 32 bits are used; -1 means the file cannot be found.
long disk_size(const std::string &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return (long)data.nFileSizeLow;
}


// A line against a shape in which '9' stands for any digit.
bool has_shape(const std::string &line, const std::string &shape)
{
    // The shape need only match the start of the line. Callers that care about the end compare the
    // length as well.
    if (line.size() < shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); i++) {
        // A '9' in the shape accepts any digit, so a shape cannot insist on a literal 9. The cast
        // keeps isdigit defined for bytes above 127.
        if (shape[i] == '9' ? !isdigit((unsigned char)line[i]) : line[i] != shape[i])
            return false;
    }
    return true;
}

TEST(Log, StampFormats)
{
    struct Case {
        SYSTEMTIME time;  // year, month, day of week, day, hour, minute, second, ms
        int date, clock, milliseconds;
        const char *stamp;
    };
    const SYSTEMTIME jan2 = {2005, 1, 0, 2, 9, 5, 3, 7};
    const SYSTEMTIME mar17 = {2004, 3, 3, 17, 23, 59, 59, 999};
    const SYSTEMTIME y2k = {2000, 12, 0, 31, 0, 0, 0, 0};
    // The date brings its own trailing space, hence two spaces before the colon when it stands
    // alone; with all three parts off, even the " : " is left out.
    const Case cases[] = {
        {jan2, 1, 1, 1, "05/01/02 09:05:03.007 : "},
        {jan2, 0, 1, 0, "09:05:03 : "},
        {jan2, 1, 0, 0, "05/01/02  : "},
        {jan2, 0, 0, 1, ".007 : "},
        {jan2, 0, 0, 0, ""},
        {mar17, 1, 1, 0, "04/03/17 23:59:59 : "},
        {mar17, 0, 1, 1, "23:59:59.999 : "},
        {y2k, 1, 1, 1, "00/12/31 00:00:00.000 : "},
    };
    for (const Case &c : cases) {
        char stamp[LOG_STAMP_MAX];
        int n = log_format_stamp(stamp, &c.time, c.date, c.clock, c.milliseconds);
        EXPECT_STREQ(stamp, c.stamp);
        // The return value is the stamp's length without the terminating null.
        EXPECT_EQ(n, (int)strlen(c.stamp));
    }
}

TEST(Log, ClosedLogWritesNothing)
{
    std::string current = scratch("closed"), backup = scratch("closed_old");
    log_printf("before open %d\n", 1);
    // With the three stamp switches off the file holds the bare messages, and a limit of 1 MiB
    // keeps rotation out of this test.
    ASSERT_EQ(log_open(current.c_str(), backup.c_str(), 1 << 20, 0, 0, 0), 0);
    log_printf("open %s\n", "yes");
    log_close();
    log_printf("after close\n");
    log_close();  // closing twice is harmless
    EXPECT_EQ(read_text(current), "open yes\n");
    EXPECT_EQ(read_text(backup), "<missing>");
    EXPECT_EQ(log_open("Z:\\no\\such\\folder\\x.log", backup.c_str(), 100, 0, 0, 0), -1);
    log_printf("nowhere\n");
    // A name of exactly LOG_NAME_MAX characters is already too long.
    EXPECT_EQ(log_open(std::string(LOG_NAME_MAX, 'a').c_str(), backup.c_str(), 100, 0, 0, 0),
              -1);
    remove(current.c_str());
}

// One stamp per line: a message in pieces is stamped at its first piece (an empty
// format is a piece too), and only a format ending in a line feed ends the line.
TEST(Log, StampsPerLineAcrossPieces)
{
    std::string current = scratch("pieces"), backup = scratch("pieces_old");
    ASSERT_EQ(log_open(current.c_str(), backup.c_str(), 1 << 20, 0, 1, 0), 0);
    const char *empty = "";
    log_printf("first ");
    log_printf("piece %d\n", 1);
    log_printf("second\n");
    log_printf("%s", "with a line feed in the text only\n");
    log_printf("tail\n");
    // This piece takes the stamp of the new line but does not end it, so the next message must
    // follow without a second stamp.
    log_printf(empty);
    log_printf("after an empty piece\n");
    log_close();
    std::vector<std::string> lines = lines_of(read_text(current));
    // Seven calls make five lines: the first two calls share one, and so do the last two.
    ASSERT_EQ(lines.size(), 5u) << read_text(current);
    EXPECT_TRUE(has_shape(lines[0], "99:99:99 : first piece 1")) << lines[0];
    // has_shape ignores what follows the shape; the length rules out a second stamp before the
    // second piece.
    EXPECT_EQ(lines[0].size(), strlen("99:99:99 : first piece 1"));
    EXPECT_TRUE(has_shape(lines[1], "99:99:99 : second")) << lines[1];
    EXPECT_TRUE(has_shape(lines[2], "99:99:99 : with a line feed in the text only"))
        << lines[2];
    EXPECT_EQ(lines[3], "tail");  // the format "%s" does not end in a line feed
    EXPECT_TRUE(has_shape(lines[4], "99:99:99 : after an empty piece")) << lines[4];
    EXPECT_EQ(lines[4].size(), strlen("99:99:99 : after an empty piece"));
    remove(current.c_str());
}

TEST(Log, FullStampIsTodaysDateAndTime)
{
    std::string current = scratch("full"), backup = scratch("full_old");
    ASSERT_EQ(log_open(current.c_str(), backup.c_str(), 1 << 20, 1, 1, 1), 0);
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    log_printf("x\n");
    GetLocalTime(&after);
    log_close();
    std::string line = read_text(current);
    EXPECT_TRUE(has_shape(line, "99/99/99 99:99:99.999 : x\n")) << line;
    EXPECT_EQ(line.size(), strlen("99/99/99 99:99:99.999 : x\n"));
    char day_before[16], day_after[16];
    snprintf(day_before, sizeof day_before, "%02d/%02d/%02d", before.wYear % 100,
             before.wMonth, before.wDay);
    snprintf(day_after, sizeof day_after, "%02d/%02d/%02d", after.wYear % 100, after.wMonth,
             after.wDay);
    std::string day = line.substr(0, 8);
    // Midnight may pass between the two clock readings, so either day is accepted.
    EXPECT_TRUE(day == day_before || day == day_after) << day;
    remove(current.c_str());
}

// The full file replaces the backup, and writing goes on in a fresh file; no line is
// lost except with the generation before the backup.
TEST(Log, RotationKeepsOneBackup)
{
    std::string current = scratch("rotate"), backup = scratch("rotate_old");
    const int32_t limit = 100;
    ASSERT_EQ(log_open(current.c_str(), backup.c_str(), limit, 0, 0, 0), 0);
    const int total = 40;
    int rotations = 0;
    std::string previous_backup = read_text(backup);
    for (int i = 0; i < total; i++) {
        log_printf("line %02d\n", i);
        std::string now = read_text(backup);
        // Each backup holds different line numbers, so a changed text means a rotation has taken
        // place.
        if (now != previous_backup) {
            rotations++;
            previous_backup = now;
            EXPECT_EQ(read_text(current), "") << "after line " << i;
            // Grown past the limit by the last message alone.
            EXPECT_GE(disk_size(backup), (long)limit);
            // A line takes 9 bytes on disk: 11 lines make 99, still under the limit of 100, and
            // the twelfth makes 108, which rotates. Forty lines thus rotate after 12, 24 and 36,
            // leaving four in the current file.
            EXPECT_LT(disk_size(backup), (long)limit + (long)strlen("line 00\r\n"));
        }
        EXPECT_LT(disk_size(current), (long)limit);
    }
    log_close();
    EXPECT_GE(rotations, 3);
    std::string kept = read_text(backup) + read_text(current);
    std::string expected;
    // Built backwards from the last line until it is as long as what was kept, so equality shows
    // an unbroken run up to the end, with no gap or repeat where backup and current file meet.
    for (int i = total - 1; i >= 0 && expected.size() < kept.size(); i--) {
        char line[16];
        snprintf(line, sizeof line, "line %02d\n", i);
        expected = line + expected;
    }
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(kept.find("line 00"), std::string::npos);
    remove(current.c_str());
    remove(backup.c_str());
}

struct WriterArgs {
    int thread;
    int lines;
};

DWORD WINAPI writer(void *user)
{
    const WriterArgs *args = (const WriterArgs *)user;
    // Each line goes out in a single call; the arguments are only read, and they live in the test,
    // which waits for the threads.
    for (int i = 0; i < args->lines; i++)
        log_printf("thread %d line %03d\n", args->thread, i);
    return 0;
}

// Several writers at once: every line comes out whole.
TEST(Log, SeveralThreadsWriteWholeLines)
{
    std::string current = scratch("threads"), backup = scratch("threads_old");
    // 1,200 lines of 34 bytes are about 40 KB, far below 16 MiB, so no rotation moves lines out of
    // the file that is read.
    ASSERT_EQ(log_open(current.c_str(), backup.c_str(), 1 << 24, 0, 1, 1), 0);
    enum { THREADS = 4, LINES = 300 };
    WriterArgs args[THREADS];
    HANDLE threads[THREADS];
    for (int t = 0; t < THREADS; t++) {
        args[t] = {t, LINES};
        threads[t] = CreateThread(NULL, 0, writer, &args[t], 0, NULL);
        ASSERT_NE(threads[t], (HANDLE)NULL);
    }
    // The log may close only after the last writer is done, since messages to a closed log are
    // dropped.
    WaitForMultipleObjects(THREADS, threads, TRUE, INFINITE);
    for (HANDLE h : threads)
        CloseHandle(h);
    log_close();
    std::vector<std::string> lines = lines_of(read_text(current));
    ASSERT_EQ(lines.size(), (size_t)THREADS * LINES);
    // Lines of different threads may mix freely, but each thread's own numbers must rise from 0
    // without a gap; a missing key starts at 0.
    std::map<int, int> next_line;
    for (const std::string &line : lines) {
        ASSERT_TRUE(has_shape(line, "99:99:99.999 : thread 9 line 999")) << line;
        ASSERT_EQ(line.size(), strlen("99:99:99.999 : thread 9 line 999")) << line;
        // The stamp takes 15 characters and "thread " 7, so the thread digit is at 22; " line "
        // takes 6 more, which puts the number at 29.
        int thread = line[22] - '0';
        int number = atoi(line.c_str() + 29);
        EXPECT_EQ(number, next_line[thread]) << line;
        next_line[thread] = number + 1;
    }
    for (int t = 0; t < THREADS; t++)
        EXPECT_EQ(next_line[t], LINES);
    remove(current.c_str());
}

TEST(Log, ModuleFileName)
{
    char path[MAX_PATH];
    int32_t n = module_file_name(path, sizeof path);
    ASSERT_GT(n, 0);
    EXPECT_EQ(n, (int32_t)strlen(path));
    std::string name = path;
    EXPECT_EQ(name.substr(name.size() - strlen("\\log_test.exe")), "\\log_test.exe");
    // Filled with x so that a missing terminator would show in the comparison below.
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    // Five bytes hold four characters and the null, and the result counts only the characters.
    EXPECT_EQ(module_file_name(small, sizeof small), 4);
    EXPECT_EQ(std::string(small), name.substr(0, 4));
    EXPECT_EQ(module_file_name(small, 0), 0);
    // With size 0 nothing may be written, not even a null, so the first character of the earlier
    // call is still there.
    EXPECT_EQ(small[0], name[0]);
}

TEST(Log, SleepSeconds)
{
    DWORD start = GetTickCount();
    // Negative and zero counts must return at once; -5 seconds taken as unsigned milliseconds
    // would sleep for weeks.
    sleep_seconds(-5);
    sleep_seconds(0);
    sleep_seconds(1);
    DWORD elapsed = GetTickCount() - start;
    // Less than the full 1000 ms, because GetTickCount advances in steps of 10 to 16 ms; the upper
    // bound is wide to allow for a busy machine.
    EXPECT_GE(elapsed, 900u);
    EXPECT_LT(elapsed, 60000u);
}

}  // namespace
