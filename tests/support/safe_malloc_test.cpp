// The guarded allocation debug heap. Each scenario runs in a fresh child process (the
// heap's tables are process-wide and its stamps count from 0), and damage is expected
// to end that child abnormally.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "log.h"
#include "safe_malloc.h"
#include "text_file.h"

namespace {

// Runs a scenario in a fresh process, which exits with 1 when a check in it failed.
#define IN_FRESH_PROCESS(scenario)                                                  \
    EXPECT_EXIT(                                                                    \
        {                                                                           \
            scenario();                                                             \
            fflush(stdout);                                                         \
            _exit(::testing::Test::HasFailure() ? 1 : 0);                           \
        },                                                                          \
        ::testing::ExitedWithCode(0), "")

std::string report_path(void)
{
    char path[MAX_PATH];
    module_file_name(path, sizeof path);
    std::string p = path;
    return p.substr(0, p.rfind('\\') + 1) + "heap1.out";
}

// The report, removed once read.
std::string read_report(void)
{
    std::string text = read_text(report_path());
    remove(report_path().c_str());
    return text;
}


const char RULE[] = "-------------------------\n";
const char SEPARATOR[] = "=================================================\n";

std::string hex8(const void *p)
{
    std::ostringstream s;
    s << std::uppercase << std::hex << std::setw(8) << std::setfill('0') << (uintptr_t)p;
    return s.str();
}

// One record as the report lists it; live records also carry last_check.
std::string record_text(long stamp, long last_check, bool live, const char *file, long line,
                        const void *address, int size, int pad)
{
    std::ostringstream s;
    s << RULE << "time_stamp  : " << stamp << "\n";
    if (live)
        s << "last_check  : " << last_check << "\n";
    s << "source_file : " << std::string(file).substr(0, 20) << "\n"
      << "source_line : " << line << "\n"
      << "thread_id   : " << (int)GetCurrentThreadId() << "\n"
      << "address     : " << hex8(address) << "\n"
      << "size        : " << size << "\n"
      << "padding     : (" << pad << "," << pad << ")\n"
      << RULE;
    return s.str();
}

void pad_sizes(void)
{
    const size_t sizes[] = {0, 1, 4, 5, 6, 10, 63, 64, 65, 5000};
    const int pads[] = {2, 2, 2, 2, 3, 5, 31, 32, 32, 32};
    uint8_t *blocks[10];
    for (int i = 0; i < 10; i++) {
        blocks[i] = (uint8_t *)safe_malloc(sizes[i], "pads.cpp", i);
        ASSERT_NE(blocks[i], nullptr);
        for (int k = 1; k <= pads[i]; k++) {
            EXPECT_EQ(blocks[i][-k], 0xAA) << sizes[i];
            EXPECT_EQ(blocks[i][sizes[i] + k - 1], 0xAA) << sizes[i];
        }
    }
    safe_malloc_report();
    std::vector<std::string> found;
    for (const std::string &line : lines_of(read_report())) {
        if (line.rfind("padding", 0) == 0)
            found.push_back(line);
    }
    // The live blocks first, then the same again in the history.
    ASSERT_EQ(found.size(), 20u);
    for (int i = 0; i < 10; i++) {
        std::string expected = "padding     : (" + std::to_string(pads[i]) + "," +
                               std::to_string(pads[i]) + ")";
        EXPECT_EQ(found[i], expected) << sizes[i];
        EXPECT_EQ(found[10 + i], expected) << sizes[i];
    }
    for (uint8_t *b : blocks)
        safe_free(b, "pads.cpp", 99);
    EXPECT_EQ(safe_malloc_check_all(), 0);
}

TEST(SafeMalloc, PadSizes)
{
    IN_FRESH_PROCESS(pad_sizes);
}

// Installed hooks route to the heap; a null release records nothing.
void hooks_and_null(void)
{
    EXPECT_EQ(heap_alloc_hook, nullptr);
    EXPECT_EQ(heap_release_hook, nullptr);
    safe_malloc_install();
    EXPECT_EQ(heap_alloc_hook, &safe_malloc);
    EXPECT_EQ(heap_release_hook, &safe_free);
    safe_free(nullptr, "null.cpp", 1);
    safe_malloc_report();
    EXPECT_EQ(read_report(), std::string(SEPARATOR) + "SAFE-MALLOC HISTORY\n" +
                                 "===================\n" + SEPARATOR);
    void *p = heap_alloc_hook(7, "hook.cpp", 2);
    ASSERT_NE(p, nullptr);
    heap_release_hook(p, "hook.cpp", 3);
    safe_malloc_report();
    std::string report = read_report();
    EXPECT_NE(report.find("source_file : hook.cpp\nsource_line : 3\n"), std::string::npos);
}

TEST(SafeMalloc, HooksAndNullRelease)
{
    IN_FRESH_PROCESS(hooks_and_null);
}

// Compares a report with the expected text line by line, naming the first difference.
void expect_report(const std::string &expected)
{
    std::vector<std::string> got = lines_of(read_report());
    std::vector<std::string> want = lines_of(expected);
    for (size_t i = 0; i < got.size() || i < want.size(); i++) {
        ASSERT_EQ(i < got.size() ? got[i] : "<end>", i < want.size() ? want[i] : "<end>")
            << "report line " << i + 1;
    }
}

// A full report: a damaged block with its dumps, an intact one, the history and the
// former owners of the damaged byte, line for line. x lives beside y and z is
// allocated while y lives, so neither ever covered y's memory: y alone owned the byte.
void exact_report(void)
{
    uint8_t *y = (uint8_t *)safe_malloc(16, "second.cpp", 3);
    uint8_t *x = (uint8_t *)safe_malloc(16, "first.cpp", 1);
    safe_free(x, "first.cpp", 2);
    const char *long_name = "a_source_file_with_a_long_name.cpp";
    uint8_t *z = (uint8_t *)safe_malloc(3, long_name, 4);
    ASSERT_TRUE(y && z);
    memcpy(y, "0123456789\x01\x1F\x7F\x80\xFFz", 16);
    EXPECT_EQ(safe_malloc_check_all(), 0);  // both checked at stamp 4
    y[16] = 'Z';
    EXPECT_EQ(safe_malloc_check_all(), 1);
    safe_malloc_report();

    std::string expected = SEPARATOR;
    expected += record_text(0, 4, true, "second.cpp", 3, y, 16, 8);
    expected += "data:\n"
                "0000 | 30 31 32 33 34 35 36 37 38 39 01 1F 7F 80 FF 7A | "
                "0123456789...\x80\xFFz\n"
                "after (CORRUPTED):\n"
                "0000 | 5A AA AA AA AA AA AA AA                         | "
                "Z\xAA\xAA\xAA\xAA\xAA\xAA\xAA        \n";
    expected += RULE;
    expected += record_text(3, 4, true, long_name, 4, z, 3, 2);
    expected += "SAFE-MALLOC HISTORY\n===================\n";
    const std::string y_allocated = record_text(0, 0, false, "second.cpp", 3, y, 16, 8);
    expected += y_allocated;
    expected += record_text(1, 0, false, "first.cpp", 1, x, 16, 8);
    expected += record_text(2, 0, false, "first.cpp", 2, x, 16, 8);
    expected += record_text(3, 0, false, long_name, 4, z, 3, 2);
    expected += "FORMER-OWNERS\n=============\n" + y_allocated + "DONE\n====\n";
    expected += SEPARATOR;
    expect_report(expected);
}

TEST(SafeMalloc, ExactReport)
{
    IN_FRESH_PROCESS(exact_report);
}

// A block released before y took its place: its records are listed among the former
// owners of y's damaged byte, the release included.
void former_owners(void)
{
    uint8_t *x = (uint8_t *)safe_malloc(16, "old.cpp", 1);
    safe_free(x, "old.cpp", 2);
    uint8_t *y = (uint8_t *)safe_malloc(16, "new.cpp", 3);
    ASSERT_EQ(y, x) << "the heap did not hand the released block out again";
    y[-1] = 0;
    safe_malloc_report();
    std::string report = read_report();
    size_t at = report.find("FORMER-OWNERS\n=============\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(report.substr(at), "FORMER-OWNERS\n=============\n" +
                                     record_text(0, 0, false, "old.cpp", 1, x, 16, 8) +
                                     record_text(1, 0, false, "old.cpp", 2, x, 16, 8) +
                                     record_text(2, 0, false, "new.cpp", 3, y, 16, 8) +
                                     "DONE\n====\n" + SEPARATOR);
    y[-1] = 0xAA;
}

TEST(SafeMalloc, FormerOwnersOfAReusedBlock)
{
    IN_FRESH_PROCESS(former_owners);
}

void no_damage_no_former_owners(void)
{
    void *a = safe_malloc(100, "a.cpp", 1);
    void *b = safe_malloc(200, "b.cpp", 2);
    safe_free(a, "a.cpp", 3);
    safe_malloc_report();
    std::string report = read_report();
    EXPECT_EQ(report.find("FORMER-OWNERS"), std::string::npos);
    EXPECT_EQ(report.find("CORRUPTED"), std::string::npos);
    EXPECT_EQ(report.find("data"), std::string::npos);
    EXPECT_NE(report.find("SAFE-MALLOC HISTORY"), std::string::npos);
    safe_free(b, "b.cpp", 4);
    safe_malloc_report();  // nothing live at all
    EXPECT_EQ(read_report().find("FORMER-OWNERS"), std::string::npos);
}

TEST(SafeMalloc, NoDamageNoFormerOwners)
{
    IN_FRESH_PROCESS(no_damage_no_former_owners);
}

// Blocks above 32 KiB are dumped as their first and last 16 KiB; 32 KiB whole.
void large_dumps(void)
{
    uint8_t *a = (uint8_t *)safe_malloc(40000, "a.cpp", 1);
    uint8_t *b = (uint8_t *)safe_malloc(32768, "b.cpp", 2);
    ASSERT_TRUE(a && b);
    for (int i = 0; i < 40000; i++)
        a[i] = (uint8_t)i;
    memset(b, 'b', 32768);
    a[-1] = 0;
    b[32768] = 0;
    safe_malloc_report();
    std::vector<std::string> lines = lines_of(read_report());
    auto at = [&](const std::string &text, size_t from) {
        for (size_t i = from; i < lines.size(); i++) {
            if (lines[i] == text)
                return i;
        }
        return lines.size();
    };
    size_t before = at("before (CORRUPTED):", 0);
    size_t first = at("data (first 16K):", 0);
    size_t last = at("data (last 16K):", 0);
    size_t whole = at("data:", 0);
    size_t after = at("after (CORRUPTED):", 0);
    ASSERT_LT(before, first);
    ASSERT_LT(first, last);
    ASSERT_LT(last, whole);
    ASSERT_LT(whole, after);
    EXPECT_EQ(first - before, 3u);  // 32 guard bytes: two dump lines
    EXPECT_EQ(last - first, 1025u);
    EXPECT_EQ(lines[first + 1].substr(0, 14), "0000 | 00 01 0");
    EXPECT_EQ(lines[first + 1024].substr(0, 6), "3FF0 |");
    // The last 16 KiB start at byte 23616 (0x5C40) of the block.
    EXPECT_EQ(lines[last + 1].substr(0, 14), "0000 | 40 41 4");
    EXPECT_EQ(lines[last + 1024].substr(0, 6), "3FF0 |");
    EXPECT_EQ(lines[last + 1025], "-------------------------");  // no rear damage in a
    EXPECT_EQ(after - whole, 2049u);
    EXPECT_EQ(lines[after - 1].substr(0, 6), "7FF0 |");
    EXPECT_EQ(lines[after + 1].substr(0, 12), "0000 | 00 AA");
}

TEST(SafeMalloc, LargeBlockDumps)
{
    IN_FRESH_PROCESS(large_dumps);
}

// The incremental check examines at most 10 live records per call and starts again
// from the first as soon as it has passed the last one, within the same call. With 10
// live blocks, allocating b10 checks b0..b9 and restarts; b11 then checks b0..b9
// again and b12 checks b10 and b11. The report's last_check stamps show which call
// checked which block.
void incremental_rounds(void)
{
    for (int i = 0; i < 13; i++)
        ASSERT_NE(safe_malloc(8, "round.cpp", i), nullptr);
    safe_malloc_report();
    std::vector<long> checked;
    for (const std::string &line : lines_of(read_report())) {
        if (line.rfind("last_check  : ", 0) == 0)
            checked.push_back(strtol(line.c_str() + 14, nullptr, 10));
    }
    std::vector<long> expected(10, 11);  // b0..b9, by b11's call at stamp 11
    expected.insert(expected.end(), {12, 12, 0});
    EXPECT_EQ(checked, expected);
}

TEST(SafeMalloc, IncrementalCheckRounds)
{
    IN_FRESH_PROCESS(incremental_rounds);
}

// The history section of a fresh report: what follows its heading, up to the
// closing separator (nothing is live, nothing is damaged).
std::string history_section(void)
{
    safe_malloc_report();
    std::string report = read_report();
    const std::string heading = "SAFE-MALLOC HISTORY\n===================\n";
    size_t at = report.find(heading);
    if (at == std::string::npos || report.size() < at + heading.size() + strlen(SEPARATOR))
        return "<no history section>";
    at += heading.size();
    return report.substr(at, report.size() - strlen(SEPARATOR) - at);
}

// Pairs of allocation and release in which record k carries stamp k and source line k.
void history_ring(void)
{
    std::vector<void *> blocks;
    auto pairs_up_to = [&](long records) {
        while ((long)blocks.size() * 2 < records) {
            long k = (long)blocks.size() * 2;
            void *p = safe_malloc(8, "ring.cpp", k);
            safe_free(p, "ring.cpp", k + 1);
            blocks.push_back(p);
        }
    };
    auto records = [&](long first, long last) {
        std::string text;
        for (long k = first; k <= last; k++)
            text += record_text(k, 0, false, "ring.cpp", k, blocks[k / 2], 8, 4);
        return text;
    };
    pairs_up_to(3000);
    EXPECT_EQ(history_section(), records(2000, 2999));  // the newest 1,000
    pairs_up_to(SAFE_MALLOC_HISTORY + 500);
    // Wrapped: the oldest 1,000 still held, from the write position on.
    EXPECT_EQ(history_section(), records(500, 1499));
}

TEST(SafeMalloc, HistoryRingWraps)
{
    IN_FRESH_PROCESS(history_ring);
}

// Requests the heap cannot meet, including one whose guards would wrap the size,
// come back null and are recorded with address 0.
void refused_requests(void)
{
    EXPECT_EQ(safe_malloc((size_t)-1, "huge.cpp", 1), nullptr);
    EXPECT_EQ(safe_malloc((size_t)-40, "huge.cpp", 2), nullptr);
    EXPECT_EQ(safe_malloc(0x7FFFFFF0u, "huge.cpp", 3), nullptr);
    EXPECT_EQ(safe_malloc_check_all(), 0);
    safe_malloc_report();
    std::string report = read_report();
    size_t count = 0;
    for (size_t at = 0; (at = report.find("address     : 00000000\n", at)) != std::string::npos;
         at++)
        count++;
    EXPECT_EQ(count, 3u);
}

TEST(SafeMalloc, RefusedRequests)
{
    IN_FRESH_PROCESS(refused_requests);
}

// The heap keeps 64 KiB no-access ranges reserved; find them in the address space.
void reservations(void)
{
    void *p = safe_malloc(100, "r.cpp", 1);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(safe_malloc_in_reserved(p));
    EXPECT_FALSE(safe_malloc_in_reserved(nullptr));
    int held = 0;
    MEMORY_BASIC_INFORMATION info;
    for (uintptr_t at = 0x10000; at < 0x7FFF0000u && VirtualQuery((void *)at, &info, sizeof info);
         at = (uintptr_t)info.BaseAddress + info.RegionSize) {
        if (info.State != MEM_RESERVE || info.AllocationBase != info.BaseAddress ||
            info.AllocationProtect != PAGE_NOACCESS || info.RegionSize != 65536)
            continue;
        const uint8_t *base = (const uint8_t *)info.BaseAddress;
        if (safe_malloc_in_reserved(base)) {
            held++;
            EXPECT_TRUE(safe_malloc_in_reserved(base + 65535));
            EXPECT_TRUE(IsBadReadPtr(base, 1));
        }
    }
    EXPECT_GE(held, 1);
    safe_free(p, "r.cpp", 2);
}

TEST(SafeMalloc, Reservations)
{
    IN_FRESH_PROCESS(reservations);
}

// abort() ends a process with status 3 under the Windows run-time: the heap's own stop,
// not some other crash.
TEST(SafeMallocDeathTest, IncrementalCheckFindsDamage)
{
    EXPECT_EXIT(
        {
            uint8_t *p = (uint8_t *)safe_malloc(8, "damaged.cpp", 1);
            p[8] = 0;
            for (int i = 0; i < 3; i++)
                safe_malloc(4, "later.cpp", 2);
            fprintf(stderr, "damage not found\n");
            _exit(0);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(SafeMallocDeathTest, ReleaseFindsDamage)
{
    EXPECT_EXIT(
        {
            uint8_t *p = (uint8_t *)safe_malloc(20, "damaged.cpp", 1);
            p[-1] = 0;
            safe_free(p, "damaged.cpp", 2);
            _exit(0);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(SafeMallocDeathTest, ReleaseOfUnknownAddress)
{
    EXPECT_EXIT(
        {
            void *p = safe_malloc(20, "twice.cpp", 1);
            safe_free(p, "twice.cpp", 2);
            safe_free(p, "twice.cpp", 3);
            _exit(0);
        },
        ::testing::ExitedWithCode(3), "");
}

}  // namespace
