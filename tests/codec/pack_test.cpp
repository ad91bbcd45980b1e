// The compressor: its exact output, the code lengths and their tie rules, the bit
// writer, the callback contract, and round trips through both decoders.
#include <gtest/gtest.h>

#include "codec_helpers.h"
#include "crc32.h"
#include "image.h"
#include "pack.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

std::string hex(const Bytes &b)
{
    std::string s;
    char t[4];
    for (uint8_t x : b) {
        snprintf(t, sizeof t, "%s%02X", s.empty() ? "" : " ", x);
        s += t;
    }
    return s;
}

// Code lengths (and codes) that build_code_lengths gives to these frequencies.
std::vector<int> lengths_for(const std::vector<int32_t> &freqs, int32_t limit,
                             std::vector<int> *codes = nullptr)
{
    std::vector<CodeNode> nodes(2 * freqs.size());
    for (size_t i = 0; i < freqs.size(); i++)
        nodes[i].freq = freqs[i];
    EXPECT_EQ(build_code_lengths(nodes.data(), (int32_t)freqs.size(), limit), 0);
    std::vector<int> lengths;
    for (size_t i = 0; i < freqs.size(); i++) {
        lengths.push_back(nodes[i].len);
        if (codes)
            codes->push_back(nodes[i].code);
    }
    return lengths;
}

std::vector<int32_t> fibonacci(int n)
{
    std::vector<int32_t> f = {1, 1};
    while ((int)f.size() < n)
        f.push_back(f[f.size() - 1] + f[f.size() - 2]);
    f.resize((size_t)n);
    return f;
}

std::vector<int> repeat(int value, int n) { return std::vector<int>((size_t)n, value); }

std::vector<int> join(std::vector<int> a, const std::vector<int> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(PackStream, ExactStreams)
{
    Bytes one_then_zeros(65536, 0);
    one_then_zeros[0] = 1;
    struct Case {
        const char *name;
        Bytes data;
        const char *stream;  // hex, or null to check the length only
        size_t length;
    } cases[] = {
        {"empty", Bytes(), "03 00", 2},
        {"abc", Bytes{'a', 'b', 'c'}, "4B 4C 4A 06 00", 5},
        {"100 zeros", Bytes(100, 0), "63 A0 03 00 00", 5},
        {"300 zeros", Bytes(300, 0), "63 18 05 44 03 00", 6},
        // The hashes of the last positions of a full buffer read two bytes past it.
        {"65536 zeros", Bytes(65536, 0), nullptr, 95},
        {"01 then 65535 zeros", one_then_zeros, nullptr, 96},
    };
    for (const Case &c : cases) {
        Packed p = pack(c.data);
        EXPECT_EQ(p.result, 0) << c.name;
        if (c.stream) {
            EXPECT_EQ(hex(p.stream), c.stream) << c.name;
        }
        EXPECT_EQ(p.stream.size(), c.length) << c.name;
        EXPECT_EQ(decode(p.stream).output, c.data) << c.name;
    }
}

// The output of larger inputs, fixed by the tie rules of the code lengths, the match
// finder's candidates and the run-length coding of the code lengths: a change to any of
// them shows here. Every stream also decodes with zlib (RoundTripsThroughBothDecoders).
TEST(PackStream, ExactOutputOfLargerInputs)
{
    struct Case {
        const char *name;
        Bytes data;
        size_t length;
        uint32_t crc;
    } cases[] = {
        {"300000 bytes of text", text_data(300000), 52738, 0x3eb4c843},
        {"200000 bytes of records", structured_data(200000), 68951, 0x59a2cddb},
        {"text, random bytes and zeros",
         concat(concat(text_data(40000), random_data(30000, 3)), Bytes(70000, 0)), 38078,
         0xc44043ab},
    };
    for (const Case &c : cases) {
        Packed p = pack(c.data);
        ASSERT_EQ(p.result, 0) << c.name;
        EXPECT_EQ(p.stream.size(), c.length) << c.name;
        EXPECT_EQ(crc32_update(0, p.stream.data(), p.stream.size()), c.crc) << c.name;
    }
}

// 25 literals of 9 bits cost as many bits in a fixed block as in a stored one (235);
// the tie goes to the stored block.
TEST(PackStream, BlockTypeTies)
{
    for (int n : {24, 25, 26}) {
        Bytes data;
        for (int i = 0; i < n; i++)
            data.push_back((uint8_t)(144 + i));
        std::vector<BlockInfo> blocks = list_blocks(pack(data).stream);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].type, n < 25 ? 1 : 0) << n << " literals";
    }
}

TEST(PackStream, BlockBoundaries)
{
    const int S = 0, F = 1, D = 2, ANY = -1;
    struct Case {
        const char *name;
        Bytes data;
        std::vector<BlockInfo> blocks;
    } cases[] = {
        {"32512 zeros", Bytes(32512, 0), {{ANY, true, 32512}}},
        {"32513 zeros", Bytes(32513, 0), {{ANY, false, 32513}, {F, true, 0}}},
        {"65536 zeros", Bytes(65536, 0), {{D, false, 32767}, {D, false, 32766}, {F, true, 3}}},
        {"100000 random bytes", random_data(100000, 77),
         {{S, false, 32512}, {S, false, 32768}, {S, false, 32768}, {S, true, 1952}}},
    };
    for (const Case &c : cases) {
        Packed p = pack(c.data);
        ASSERT_EQ(p.result, 0) << c.name;
        std::vector<BlockInfo> blocks = list_blocks(p.stream);
        ASSERT_EQ(blocks.size(), c.blocks.size()) << c.name;
        for (size_t i = 0; i < blocks.size(); i++) {
            if (c.blocks[i].type != ANY) {
                EXPECT_EQ(blocks[i].type, c.blocks[i].type) << c.name << " block " << i;
            }
            EXPECT_EQ(blocks[i].final, c.blocks[i].final) << c.name << " block " << i;
            EXPECT_EQ(blocks[i].output, c.blocks[i].output) << c.name << " block " << i;
        }
    }
}

TEST(PackStream, StoredBlocksAndWriteCalls)
{
    Packed p = pack(random_data(100000, 77));
    EXPECT_EQ(p.stream.size(), 100020u);
    EXPECT_EQ(p.write_sizes, (std::vector<int32_t>{32768, 32768, 32768, 1716}));

    // A stream whose length is a multiple of 32,768 ends with a full buffer from the
    // final flush, and there is never an empty call.
    // Two stored blocks, 32,512 and 246 bytes with 5 bytes of framing each.
    EXPECT_EQ(pack(random_data(32758, 3)).write_sizes, std::vector<int32_t>{32768});
    EXPECT_EQ(pack(Bytes()).write_sizes, std::vector<int32_t>{2});
}

// Both modes: the default and the best one.
class PackModes : public testing::TestWithParam<bool> {
protected:
    PackOptions options() const
    {
        PackOptions o;
        o.best = GetParam();
        return o;
    }
};
INSTANTIATE_TEST_SUITE_P(DefaultAndBest, PackModes, testing::Bool());

TEST_P(PackModes, ReadCallbackContract)
{
    Bytes data = concat(text_data(90000), executable_data(90000));
    Packed whole = pack(data, options());
    ASSERT_EQ(whole.result, 0);

    PackOptions one_byte = options();
    one_byte.read_piece = 1;
    Packed p = pack(data, one_byte);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.stream, whole.stream);

    PackOptions too_much = options();
    too_much.read_excess = 1;
    EXPECT_EQ(pack(data, too_much).result, CODEC_ERR_READ);

    // The input ends at the first 0, even when the callback would deliver more later.
    PackOptions early_end = options();
    early_end.end_at = 1000;
    p = pack(data, early_end);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(decode(p.stream).output, Bytes(data.begin(), data.begin() + 1000));
}

TEST_P(PackModes, FailingWriteCallback)
{
    Bytes data = random_data(100000, 1);
    for (int32_t at : {0, 3}) {
        PackOptions o = options();
        o.fail_write_at = at;
        Packed p = pack(data, o);
        EXPECT_EQ(p.result, CODEC_ERR_WRITE) << at;
        EXPECT_EQ(p.write_sizes.size(), (size_t)at + 1) << at;
    }
}

// The best mode's stream is smaller than the default one wherever there is something
// to find, and never more than its framing larger (incompressible data goes stored).
TEST(PackStream, BestIsSmaller)
{
    PackOptions best;
    best.best = true;
    for (const Bytes &data : {text_data(200000), executable_data(300000), structured_data(200000),
                              concat(executable_data(100000), Bytes(50000, 0))}) {
        size_t normal = pack(data).stream.size(), smaller = pack(data, best).stream.size();
        EXPECT_LT(smaller, normal) << data.size();
    }
    EXPECT_EQ(pack(Bytes(), best).stream, (Bytes{0x03, 0x00}));
    Bytes noise = random_data(100000, 3);
    EXPECT_LE(pack(noise, best).stream.size(), noise.size() + 5 * (noise.size() / 24576 + 1));
}

TEST_P(PackModes, RoundTripsThroughBothDecoders)
{
    std::vector<Bytes> inputs = {
        text_data(200000),
        executable_data(300000),
        Bytes(200000, 0),
        random_data(70000, 5),
        concat(concat(text_data(50000), Bytes(40000, 0xff)),
               concat(executable_data(60000), random_data(30000, 8))),
    };
    for (size_t n : {1, 2, 3, 4, 257, 258, 259, 32511, 32512, 32513, 32767, 32768, 32769, 65279,
                     65280, 65281, 65535, 65536, 65537, 98304}) {
        inputs.push_back(text_data(n));
        inputs.push_back(executable_data(n));
    }
    for (size_t n : {24575, 24576, 24577, 49152, 73727}) {
        inputs.push_back(text_data(n));
        inputs.push_back(Bytes(n, 7));
    }
    // Around the 256 KiB that the best mode matches before it parses, and a run of
    // repeats across that edge.
    for (size_t n : {262143, 262144, 262145, 262402, 262403})
        inputs.push_back(text_data(n));
    inputs.push_back(executable_data(600000));
    inputs.push_back(concat(text_data(250000), Bytes(30000, 0)));
    for (const Bytes &data : inputs) {
        Packed p = pack(data, options());
        ASSERT_EQ(p.result, 0) << data.size();
        Decoded ours = decode(p.stream);
        EXPECT_EQ(ours.result, 0) << data.size();
        EXPECT_TRUE(ours.output == data) << "our decoder, " << data.size() << " bytes";
        Bytes theirs;
        EXPECT_TRUE(zlib_inflate(p.stream, &theirs) && theirs == data)
            << "zlib, " << data.size() << " bytes";
    }
}

TEST(CodeLengths, Examples)
{
    struct Case {
        const char *name;
        std::vector<int32_t> freqs;
        int32_t limit;
        std::vector<int> lengths;
    } cases[] = {
        {"30 unused symbols", std::vector<int32_t>(30, 0), 15,
         join(join({1}, repeat(0, 28)), {1})},
        {"only symbol 5 of 30", [] { std::vector<int32_t> f(30, 0); f[5] = 4; return f; }(), 15,
         join(join(join(repeat(0, 5), {1}), repeat(0, 23)), {1})},
        {"only symbol 3 of 19", [] { std::vector<int32_t> f(19, 0); f[3] = 9; return f; }(), 7,
         join(join(join(repeat(0, 3), {1}), repeat(0, 14)), {1})},
        {"5 5 5", {5, 5, 5}, 15, {1, 2, 2}},
        {"5 5 5 5", {5, 5, 5, 5}, 15, {2, 2, 2, 2}},
        {"1 1 1 1 1", {1, 1, 1, 1, 1}, 15, {2, 2, 2, 3, 3}},
        {"20 Fibonacci numbers, limit 7", fibonacci(20), 7,
         join(repeat(7, 16), {4, 4, 2, 1})},
        {"19 Fibonacci numbers, limit 7", fibonacci(19), 7, join(repeat(7, 16), {3, 2, 1})},
        {"15 Fibonacci numbers, within the limit", fibonacci(15), 15,
         {14, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lengths_for(c.freqs, c.limit), c.lengths) << c.name;
    // Within the limit the lengths are those of a Huffman code: complete, and of the
    // least total cost (402 bits for these frequencies, by the textbook merge).
    const std::vector<int32_t> mixed = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};
    std::vector<int> lengths = lengths_for(mixed, 15);
    int32_t cost = 0;
    double kraft = 0;
    for (size_t i = 0; i < mixed.size(); i++) {
        cost += mixed[i] * lengths[i];
        kraft += 1.0 / (1 << lengths[i]);
    }
    EXPECT_EQ(cost, 402);
    EXPECT_EQ(kraft, 1.0);

    std::vector<int> codes;
    EXPECT_EQ(lengths_for({5, 5, 5}, 15, &codes), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(codes, (std::vector<int>{0, 2, 3}));
    codes.clear();
    std::vector<int32_t> only5(30, 0);
    only5[5] = 1;
    lengths_for(only5, 15, &codes);
    EXPECT_EQ(codes[5], 0);
    EXPECT_EQ(codes[29], 1);
    codes.clear();
    lengths_for(std::vector<int32_t>(30, 0), 15, &codes);
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[29], 1);
}

// Equal frequencies come out rotated by one: e1, e2, ..., e(n-1), e0.
TEST(HeapSort, OrderOfEqualKeys)
{
    std::vector<uint64_t> keys;
    for (int32_t i = 0; i < 7; i++)
        keys.push_back(freq_key(4, i));
    sort_by_freq(keys.data(), (int32_t)keys.size());
    std::vector<int> order;
    for (uint64_t k : keys)
        order.push_back(key_index(k));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 0}));

    // And it sorts, by frequency alone.
    Bytes r = random_data(1000, 4);
    keys.clear();
    for (size_t i = 0; i < r.size(); i++)
        keys.push_back(freq_key(r[i], (int32_t)i));
    sort_by_freq(keys.data(), (int32_t)keys.size());
    for (size_t i = 1; i < keys.size(); i++) {
        ASSERT_LE(key_freq(keys[i - 1]), key_freq(keys[i]));
        ASSERT_EQ(key_freq(keys[i]), r[(size_t)key_index(keys[i])]);
    }
}

namespace {
struct Sink {
    Bytes bytes;
    int calls = 0;
};
int32_t sink_write(void *user, const uint8_t *buffer, int32_t count)
{
    Sink *s = (Sink *)user;
    s->calls++;
    s->bytes.insert(s->bytes.end(), buffer, buffer + count);
    return count;
}
}  // namespace

TEST(BitWriter, BitOrdersPaddingAndFlush)
{
    static BitWriter w;  // 32 KiB: kept off the stack
    for (int order : {BIT_ORDER_LSB_FIRST, BIT_ORDER_MSB_FIRST}) {
        Sink s;
        init_bit_writer(&w, sink_write, &s);
        ASSERT_EQ(put_bits(&w, 1, 2, order), 0);
        ASSERT_EQ(flush_bits(&w), 0);
        EXPECT_EQ(s.bytes, Bytes{(uint8_t)(order == BIT_ORDER_LSB_FIRST ? 0x01 : 0x02)});
    }

    Sink s;
    init_bit_writer(&w, sink_write, &s);
    put_bits(&w, 5, 3, BIT_ORDER_LSB_FIRST);
    ASSERT_EQ(put_bytes(&w, nullptr, 0), 0);
    EXPECT_EQ(w.bit_count, 0);  // padded to the byte boundary
    const uint8_t two[] = {0xab, 0xcd};
    put_bytes(&w, two, 2);
    put_bits(&w, 0x7f, 7, BIT_ORDER_MSB_FIRST);
    flush_bits(&w);
    EXPECT_EQ(s.bytes, (Bytes{0x05, 0xab, 0xcd, 0x7f}));

    Sink empty;
    init_bit_writer(&w, sink_write, &empty);
    EXPECT_EQ(flush_bits(&w), 0);
    EXPECT_EQ(empty.calls, 0);
}

TEST(PackMemory, Images)
{
    struct Case {
        Bytes data;
        const char *image;
    } cases[] = {
        {Bytes(), "00"},
        {Bytes{0x61, 0x62, 0x63}, "00 61 62 63"},
        {Bytes(100, 0), "01 63 A0 03 00 00"},
        {Bytes(4, 0), "01 63 00 02 00"},  // a stream as long as the data stays packed
    };
    for (const Case &c : cases) {
        Bytes out(c.data.size() + 64);
        int32_t size = -1;
        pack_memory(c.data.data(), (int32_t)c.data.size(), out.data(), (int32_t)out.size(), &size);
        out.resize((size_t)std::max(size, 0));
        EXPECT_EQ(hex(out), c.image);
    }

    // A capacity too small for the stored form: nothing written past it, out size 0.
    Bytes data = random_data(5000, 6);
    Bytes buffer(5000 + 64, 0xee);
    int32_t size = -1;
    pack_memory(data.data(), 5000, buffer.data(), 4000, &size);
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(std::all_of(buffer.begin() + 4000, buffer.end(), [](uint8_t b) { return b == 0xee; }));

    // Packing, then unpacking with the exact capacity.
    Bytes text = text_data(100000);
    Bytes image(text.size() + 1);
    pack_memory(text.data(), (int32_t)text.size(), image.data(), (int32_t)image.size(), &size);
    ASSERT_GT(size, 1);
    EXPECT_EQ(image[0], 1);
    Bytes back(text.size());
    int32_t out = -1;
    unpack_memory(image.data(), size, back.data(), (int32_t)back.size(), &out);
    EXPECT_EQ(out, (int32_t)text.size());
    EXPECT_EQ(back, text);
}

TEST(PackFile, PacksAFileAndFailsCleanly)
{
    const std::string in = scratch_path("pack_file_in"), out = scratch_path("pack_file_out");
    Bytes data = concat(executable_data(70000), text_data(30000));
    ASSERT_TRUE(write_file(in, data));
    EXPECT_EQ(pack_file(in.c_str(), out.c_str()), 0);
    Bytes stream;
    ASSERT_TRUE(read_file(out, &stream));
    EXPECT_EQ(stream, pack(data).stream);

    remove(out.c_str());
    EXPECT_EQ(pack_file("no-such-input.bin", out.c_str()), -1);
    EXPECT_FALSE(file_exists(out));
    EXPECT_EQ(pack_file(in.c_str(), "no-such-dir/out.bin"), -1);
    remove(in.c_str());
}

#ifndef _WIN32
// Runs pack_file in a child process whose files may not grow past 50,000 bytes, so that
// its write fails part way. True when it returned CODEC_ERR_WRITE.
static bool pack_file_fails_to_write(const std::string &in, const std::string &out)
{
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {50000, 50000};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(pack_file(in.c_str(), out.c_str()) == CODEC_ERR_WRITE ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A write that fails part way: -2, and the partial output file is removed.
TEST(PackFile, FailingWriteRemovesTheOutput)
{
    const std::string in = scratch_path("pack_limit_in"), out = scratch_path("pack_limit_out");
    ASSERT_TRUE(write_file(in, random_data(200000, 12)));
    EXPECT_TRUE(pack_file_fails_to_write(in, out));
    EXPECT_FALSE(file_exists(out));
    EXPECT_FALSE(file_exists(out + ".partial"));
    remove(in.c_str());
}

// The same failing write with a file already at the output path: that file stays.
TEST(PackFile, FailingWriteKeepsAnExistingOutput)
{
    const std::string in = scratch_path("pack_keep_in"), out = scratch_path("pack_keep_out");
    ASSERT_TRUE(write_file(in, random_data(200000, 13)));
    const Bytes kept = text_data(3000);
    ASSERT_TRUE(write_file(out, kept));
    EXPECT_TRUE(pack_file_fails_to_write(in, out));
    Bytes got;
    ASSERT_TRUE(read_file(out, &got));
    EXPECT_EQ(got, kept);
    EXPECT_FALSE(file_exists(out + ".partial"));
    remove(in.c_str());
    remove(out.c_str());
}
#endif
