// Streams made by zlib, the reference encoder, decode byte for byte.
#include <gtest/gtest.h>
#include <zlib.h>

#include "codec_helpers.h"
#include "image.h"

namespace {

// Generated data is packed by zlib at varied levels, strategies and sizes, then unpacked in memory
// and compared with what went in. The tests are loops around expect_decodes, which makes the round
// trip for one combination and names that combination when it fails.
struct Sample {
    const char *name;
    Bytes data;
};

std::vector<Sample> samples()
{
    return {
        {"text", text_data(150000)},
        {"executable", executable_data(150000)},
        {"zeros", Bytes(150000, 0)},
        {"random", random_data(150000, 42)},
        {"mixed", concat(concat(text_data(40000), Bytes(40000, 0)),
                         concat(executable_data(40000), random_data(40000, 9)))},
    };
}

void expect_decodes(const Bytes &data, int level, int strategy, const char *name)
{
    Bytes stream = zlib_deflate(data, level, strategy);
    // A failed ASSERT returns from this helper only, so the caller's loops go on to the next
    // combination.
    ASSERT_FALSE(stream.empty());
    Bytes image = concat(Bytes(1, 1), stream);
    Bytes out(data.size() + 1);
    // If the call leaves this at -1, the resize is clamped to 0 and the size comparison still
    // fails, even for empty data, where out == data would hold.
    int32_t size = -1;
    unpack_memory(image.data(), (int32_t)image.size(), out.data(), (int32_t)out.size(), &size);
    out.resize((size_t)std::max(size, 0));
    EXPECT_TRUE(size == (int32_t)data.size() && out == data)
        << name << " (" << data.size() << " bytes) level " << level << " strategy " << strategy
        << ": got " << size << " bytes";
}

}  // namespace

TEST(ZlibInterop, EveryLevel)
{
    for (const Sample &s : samples())
        for (int level = 0; level <= 9; level++)
            expect_decodes(s.data, level, Z_DEFAULT_STRATEGY, s.name);
}

TEST(ZlibInterop, Strategies)
{
    for (const Sample &s : samples())
        for (int strategy : {Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED})
            for (int level : {1, 9})
                expect_decodes(s.data, level, strategy, s.name);
}

TEST(ZlibInterop, SizesAroundTheChunkAndWindowBoundaries)
{
    // 258 is the longest match, 32768 the window and 65535 the longest stored block; 98304 is
    // three full windows.
    const size_t sizes[] = {0, 1, 2, 258, 32767, 32768, 32769, 65535, 65536, 65537, 98304};
    for (size_t n : sizes) {
        Bytes text = text_data(n), exe = executable_data(n), zeros(n, 0);
        for (int level : {0, 1, 6, 9}) {
            expect_decodes(text, level, Z_DEFAULT_STRATEGY, "text");
            expect_decodes(exe, level, Z_DEFAULT_STRATEGY, "executable");
            expect_decodes(zeros, level, Z_DEFAULT_STRATEGY, "zeros");
        }
    }
}
