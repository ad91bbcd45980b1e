// The decompressor on hand-made streams: the callback contract, every negative result
// that input can reach, and the corners of the format.
#include <gtest/gtest.h>

#include <functional>

#include "codec_helpers.h"

namespace {

// Stored blocks of at most 65,535 bytes each.
Bytes stored_stream(const Bytes &data)
{
    BitSink s;
    size_t at = 0;
    do {
        size_t n = std::min(data.size() - at, (size_t)65535);
        put_stored(&s, at + n == data.size(), Bytes(data.begin() + (long)at, data.begin() + (long)(at + n)));
        at += n;
    } while (at < data.size());
    return s.bytes;
}

// A complete code for every literal and length symbol: 0 to 255 in 9 bits, 256 and 257
// in 5, 258 to 285 in 6.
std::vector<int> wide_literal_lengths()
{
    std::vector<int> lengths(286, 9);
    for (int i = 256; i < 286; i++)
        lengths[(size_t)i] = i < 258 ? 5 : 6;
    return lengths;
}

Bytes text(const char *s) { return Bytes(s, s + strlen(s)); }

}  // namespace

TEST(Unpack, EmptyStoredFinalBlockMakesOneEmptyWrite)
{
    Decoded d = decode(Bytes{0x01, 0x00, 0x00, 0xff, 0xff});
    EXPECT_EQ(d.result, 0);
    EXPECT_TRUE(d.output.empty());
    EXPECT_EQ(d.write_sizes, std::vector<int32_t>{0});
}

TEST(Unpack, WritesWholeChunksThenTheRest)
{
    struct Case {
        size_t size;
        std::vector<int32_t> writes;
    } cases[] = {
        {1, {1}},
        {32767, {32767}},
        {32768, {32768}},
        {32769, {32768, 1}},
        {65536, {32768, 32768}},
        {100000, {32768, 32768, 32768, 1696}},
    };
    for (const Case &c : cases) {
        Bytes data = random_data(c.size, 7);
        Decoded d = decode(stored_stream(data));
        EXPECT_EQ(d.result, 0) << c.size;
        EXPECT_EQ(d.write_sizes, c.writes) << c.size;
        EXPECT_EQ(d.output, data) << c.size;
    }
}

TEST(Unpack, StreamsThatDecode)
{
    const Code fixed = fixed_literal_code();
    const Code fixed_dist = fixed_distance_code();
    struct Case {
        const char *name;
        std::function<void(BitSink *)> write;
        Bytes expected;
    };
    const Bytes block = random_data(32768, 99);
    const Case cases[] = {
        {"fixed block with literals and an overlapping match",
         [&](BitSink *s) {
             begin_fixed(s, true);
             for (char c : std::string("abc"))
                 put_symbol(s, fixed, c);
             put_match(s, fixed, fixed_dist, 7, 3);
             put_symbol(s, fixed, 256);
         },
         text("abcabcabca")},
        {"distance 1 and length 258 (symbol 285) repeat the last byte",
         [&](BitSink *s) {
             begin_fixed(s, true);
             put_symbol(s, fixed, 'x');
             put_match(s, fixed, fixed_dist, 258, 1);
             put_symbol(s, fixed, 256);
         },
         Bytes(259, 'x')},
        {"symbol 284 with extra value 30 is length 257",
         [&](BitSink *s) {
             begin_fixed(s, true);
             put_symbol(s, fixed, 'y');
             put_symbol(s, fixed, 284);
             put_bits(s, 30, 5);
             put_symbol(s, fixed_dist, 0);
             put_symbol(s, fixed, 256);
         },
         Bytes(258, 'y')},
        {"distance 32768 reads the byte written 32768 bytes earlier",
         [&](BitSink *s) {
             put_stored(s, false, block);
             begin_fixed(s, true);
             put_match(s, fixed, fixed_dist, 3, 32768);
             put_symbol(s, fixed, 256);
         },
         concat(block, Bytes(block.begin(), block.begin() + 3))},
        {"empty stored block between others",
         [&](BitSink *s) {
             begin_fixed(s, false);
             put_symbol(s, fixed, 'q');
             put_symbol(s, fixed, 256);
             put_stored(s, false, Bytes());
             put_stored(s, true, text("rs"));
         },
         text("qrs")},
        {"dynamic block whose distance code is one code of length 1",
         [&](BitSink *s) {
             Code lit = make_code(wide_literal_lengths());
             Code dist = make_code({1});
             put_dynamic_header(s, true, lit.lengths, dist.lengths);
             put_symbol(s, lit, 'a');
             put_match(s, lit, dist, 3, 1);
             put_symbol(s, lit, 256);
         },
         text("aaaa")},
        {"HLIT 288 and HDIST 32: the lengths of 286, 287, 30 and 31 are ignored",
         [&](BitSink *s) {
             std::vector<int> lit_lengths = wide_literal_lengths();
             std::vector<int> dist_lengths(30, 5);
             dist_lengths[0] = dist_lengths[1] = 4;
             // Counted in, these one-bit lengths would clash with the rest.
             std::vector<int> sent_lit = lit_lengths, sent_dist = dist_lengths;
             sent_lit.insert(sent_lit.end(), {1, 1});
             sent_dist.insert(sent_dist.end(), {1, 1});
             put_dynamic_header(s, true, sent_lit, sent_dist);
             Code lit = make_code(lit_lengths), dist = make_code(dist_lengths);
             put_symbol(s, lit, 'h');
             put_symbol(s, lit, 'i');
             put_match(s, lit, dist, 3, 2);
             put_symbol(s, lit, 256);
         },
         text("hihih")},
        {"over-subscribed lengths 1, 1, 2 that the tree takes: the third code is never met",
         [&](BitSink *s) {
             // 'a' gets code 0, 256 code 1, and 'c' code "00", which runs on past the
             // leaf of 'a': two zero bits are two 'a's.
             std::vector<int> lit_lengths(257, 0);
             lit_lengths['a'] = 1;
             lit_lengths['c'] = 2;
             lit_lengths[256] = 1;
             put_dynamic_header(s, true, lit_lengths, {1});
             put_bits(s, 0, 2);
             put_bits(s, 1, 1);
         },
         text("aa")},
        {"16 right after 17 or 18 repeats zeros",
         [&](BitSink *s) {
             // Literals 0 to 66 get 0 through 18, 17 and 16, 'C' (67) and 256 get 1.
             std::vector<int> lit_lengths(257, 0);
             lit_lengths['C'] = 1;
             lit_lengths[256] = 1;
             put_dynamic_header(s, true, lit_lengths, {0},
                                {{18, 43}, {17, 7}, {16, 0}, {1, 0}, {18, 127}, {18, 39},
                                 {1, 0}, {0, 0}});
             Code lit = make_code(lit_lengths);
             put_symbol(s, lit, 'C');
             put_symbol(s, lit, 'C');
             put_symbol(s, lit, 256);
         },
         text("CC")},
        {"a run of code lengths that ends exactly at HLIT + HDIST",
         [&](BitSink *s) {
             std::vector<int> lit_lengths(257, 0);
             lit_lengths['A'] = 1;
             lit_lengths[256] = 1;
             put_dynamic_header(s, true, lit_lengths, {0, 0, 0},
                                {{18, 54}, {1, 0}, {18, 127}, {18, 41}, {1, 0}, {17, 0}});
             Code lit = make_code(lit_lengths);
             put_symbol(s, lit, 'A');
             put_symbol(s, lit, 256);
         },
         text("A")},
    };
    for (const Case &c : cases) {
        BitSink s;
        c.write(&s);
        Decoded d = decode(s.bytes);
        EXPECT_EQ(d.result, 0) << c.name;
        EXPECT_EQ(d.output, c.expected) << c.name;
    }
}

TEST(Unpack, CorruptStreamsGiveTheirResult)
{
    const Code fixed = fixed_literal_code();
    const Code fixed_dist = fixed_distance_code();
    struct Case {
        const char *name;
        std::function<void(BitSink *)> write;
        int result;
    };
    const Case cases[] = {
        {"block type 3", [](BitSink *s) { put_bits(s, 1, 1), put_bits(s, 3, 2); },
         CODEC_ERR_BLOCK_TYPE},
        {"stored NLEN not the complement of LEN",
         [](BitSink *s) { put_aligned_bytes(s, Bytes{0x01, 0x05, 0x00, 0xfa, 0xfe, 1, 2, 3, 4, 5}); },
         CODEC_ERR_STORED_LENGTH},
        {"code-length code too deep for its tree",
         [](BitSink *s) {
             put_bits(s, 1, 1), put_bits(s, 2, 2);
             put_bits(s, 0, 5), put_bits(s, 0, 5), put_bits(s, 15, 4);
             for (int i = 0; i < 19; i++)
                 put_bits(s, 7, 3);
         },
         CODEC_ERR_TREE_FULL},
        {"three literal codes of length 1",
         [](BitSink *s) {
             std::vector<int> lit(257, 0);
             lit[0] = lit[1] = lit[2] = 1;
             put_dynamic_header(s, true, lit, {1});
         },
         CODEC_ERR_CODE_CLASH},
        {"no literal codes at all",
         [](BitSink *s) { put_dynamic_header(s, true, std::vector<int>(257, 0), {1}); },
         CODEC_ERR_BAD_CODE},
        {"fixed literal/length symbol 286",
         [&](BitSink *s) { begin_fixed(s, true), put_symbol(s, fixed, 286); }, CODEC_ERR_BAD_CODE},
        {"fixed literal/length symbol 287",
         [&](BitSink *s) { begin_fixed(s, true), put_symbol(s, fixed, 287); }, CODEC_ERR_BAD_CODE},
        {"fixed distance symbol 30",
         [&](BitSink *s) {
             begin_fixed(s, true);
             put_symbol(s, fixed, 'a');
             put_symbol(s, fixed, 257);
             put_symbol(s, fixed_dist, 30);
         },
         CODEC_ERR_BAD_CODE},
        {"the unused pattern of a one-code distance code",
         [](BitSink *s) {
             Code lit = make_code(wide_literal_lengths());
             put_dynamic_header(s, true, lit.lengths, {1});
             put_symbol(s, lit, 'a');
             put_symbol(s, lit, 257);
             put_bits(s, 1, 1);
         },
         CODEC_ERR_BAD_CODE},
        {"first code-length symbol is 16",
         [](BitSink *s) { put_dynamic_header(s, true, std::vector<int>(257), {0}, {{16, 0}}); },
         CODEC_ERR_NO_PREVIOUS},
        {"a run of code lengths past HLIT + HDIST",
         [](BitSink *s) {
             put_dynamic_header(s, true, std::vector<int>(257), {0}, {{18, 127}, {18, 127}});
         },
         CODEC_ERR_LENGTHS_OVERRUN},
        {"a repeat of 16 past HLIT + HDIST",
         [](BitSink *s) {
             put_dynamic_header(s, true, std::vector<int>(257), {0},
                                {{18, 127}, {18, 106}, {1, 0}, {16, 0}});
         },
         CODEC_ERR_LENGTHS_OVERRUN},
        {"length symbol 284 with extra value 31",
         [&](BitSink *s) {
             begin_fixed(s, true);
             put_symbol(s, fixed, 'a');
             put_symbol(s, fixed, 284);
             put_bits(s, 31, 5);
             put_symbol(s, fixed_dist, 0);
             put_symbol(s, fixed, 256);
         },
         CODEC_ERR_BAD_LENGTH},
        {"a match before any byte",
         [&](BitSink *s) {
             begin_fixed(s, true);
             put_match(s, fixed, fixed_dist, 3, 1);
             put_symbol(s, fixed, 256);
         },
         CODEC_ERR_DISTANCE},
        {"a distance one byte further back than the output",
         [&](BitSink *s) {
             begin_fixed(s, true);
             for (char c : std::string("abcd"))
                 put_symbol(s, fixed, c);
             put_match(s, fixed, fixed_dist, 3, 5);
             put_symbol(s, fixed, 256);
         },
         CODEC_ERR_DISTANCE},
    };
    for (const Case &c : cases) {
        BitSink s;
        c.write(&s);
        Decoded d = decode(s.bytes);
        EXPECT_EQ(d.result, c.result) << c.name;
    }
}

// Symbol 16's two repeat bits are read before a missing previous length is noticed, and
// a refused distance's extra bits before the copy: input that stops short of those bits
// is a read failure instead.
TEST(Unpack, FieldsAreReadBeforeTheyAreJudged)
{
    const Code fixed = fixed_literal_code();
    BitSink s;
    // 3 + 7 * 9 + 7 bits of a fixed block, then 79 bits of dynamic header up to and
    // including the code for 16: 152 bits, so its repeat bits start a new byte.
    begin_fixed(&s, false);
    for (int i = 0; i < 7; i++)
        put_symbol(&s, fixed, 200);
    put_symbol(&s, fixed, 256);
    put_dynamic_header(&s, true, std::vector<int>(257), {0}, {{16, 0}});
    ASSERT_EQ(s.used, 2);
    EXPECT_EQ(decode(s.bytes).result, CODEC_ERR_NO_PREVIOUS);
    s.bytes.pop_back();
    EXPECT_EQ(decode(s.bytes).result, CODEC_ERR_READ);

    // A refused distance copies nothing: with 32,767 bytes waiting, a copy of 3 made
    // before the check would fill the output buffer and hand over a chunk.
    BitSink h;
    put_stored(&h, false, random_data(32767, 4));
    begin_fixed(&h, true);
    put_match(&h, fixed, fixed_distance_code(), 3, 32768);
    Decoded refused = decode(h.bytes);
    EXPECT_EQ(refused.result, CODEC_ERR_DISTANCE);
    EXPECT_TRUE(refused.write_sizes.empty());

    // Distance 32768 after one byte: refused once its 13 extra bits are in, which end in
    // the stream's last byte.
    BitSink m;
    begin_fixed(&m, true);
    put_symbol(&m, fixed, 'a');
    put_match(&m, fixed, fixed_distance_code(), 3, 32768);
    Decoded d = decode(m.bytes);
    EXPECT_EQ(d.result, CODEC_ERR_DISTANCE);
    EXPECT_EQ(d.write_sizes.size(), 0u);
    m.bytes.pop_back();
    EXPECT_EQ(decode(m.bytes).result, CODEC_ERR_READ);
}

// An incomplete code ('a' is 0, the end of block 10, nothing is 11): the empty slot is
// refused once both of its bits are in, and a stream that ends after the first of them
// is a read failure.
TEST(Unpack, AnEmptySlotIsRefusedOnlyOnceItsBitsAreIn)
{
    std::vector<int> lit_lengths(257, 0);
    lit_lengths['a'] = 1;
    lit_lengths[256] = 2;
    BitSink s;
    put_dynamic_header(&s, true, lit_lengths, {1});
    while (s.used != 7)
        put_bits(&s, 0, 1);  // 'a's up to the last bit of a byte
    put_bits(&s, 1, 1);
    EXPECT_EQ(decode(s.bytes).result, CODEC_ERR_READ);
    DecodeOptions one_byte;
    one_byte.read_piece = 1;
    EXPECT_EQ(decode(s.bytes, one_byte).result, CODEC_ERR_READ);
    put_bits(&s, 1, 1);
    EXPECT_EQ(decode(s.bytes).result, CODEC_ERR_BAD_CODE);
    EXPECT_EQ(decode(s.bytes, one_byte).result, CODEC_ERR_BAD_CODE);
}

TEST(Unpack, ReadCallbackContract)
{
    Bytes data = concat(text_data(50000), random_data(30000, 3));
    Bytes stream = zlib_deflate(data, 6, 0);
    ASSERT_FALSE(stream.empty());

    DecodeOptions one_byte;
    one_byte.read_piece = 1;
    Decoded d = decode(stream, one_byte);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.output, data);

    DecodeOptions too_much;
    too_much.read_excess = 1;
    EXPECT_EQ(decode(stream, too_much).result, CODEC_ERR_READ);

    // A failing read after 70% of the input: the whole chunks before it stay written.
    DecodeOptions failing;
    failing.read_piece = 100;
    failing.read_fail_after = (int32_t)stream.size() * 7 / 10;
    d = decode(stream, failing);
    EXPECT_EQ(d.result, CODEC_ERR_READ);
    for (int32_t n : d.write_sizes)
        EXPECT_EQ(n, 32768);
    EXPECT_EQ(d.output, Bytes(data.begin(), data.begin() + (long)d.output.size()));
}

TEST(Unpack, WriteCallbackTakingFewerBytesFails)
{
    Bytes data = random_data(40000, 5);
    Bytes stream = stored_stream(data);
    for (int32_t at : {0, 1}) {
        DecodeOptions o;
        o.write_short_at = at;
        Decoded d = decode(stream, o);
        EXPECT_EQ(d.result, CODEC_ERR_WRITE) << at;
        EXPECT_EQ(d.write_sizes.size(), (size_t)at + 1) << at;
    }
}

TEST(Unpack, InputEndingInTheFinalBlockKeepsTheWholeChunksWritten)
{
    Bytes data = random_data(100000, 11);
    Bytes stream = stored_stream(data);
    Decoded d = decode(Bytes(stream.begin(), stream.begin() + 70000));
    EXPECT_EQ(d.result, CODEC_ERR_READ);
    EXPECT_EQ(d.write_sizes, (std::vector<int32_t>{32768, 32768}));
    EXPECT_EQ(d.output, Bytes(data.begin(), data.begin() + 65536));
}

// Every proper prefix of a stream is a read failure, whatever kind of block it cuts.
TEST(Unpack, StreamCutAtEveryByte)
{
    Bytes data = concat(text_data(3000), executable_data(3000));
    for (int strategy_level : {0, 1, 6}) {
        // Level 0 gives stored blocks, fixed strategy fixed blocks, level 6 dynamic ones.
        Bytes stream = strategy_level == 1 ? zlib_deflate(data, 6, 4 /* Z_FIXED */)
                                           : zlib_deflate(data, strategy_level, 0);
        ASSERT_FALSE(stream.empty());
        ASSERT_EQ(decode(stream).output, data);
        for (size_t n = 0; n < stream.size(); n++) {
            Decoded d = decode(Bytes(stream.begin(), stream.begin() + (long)n));
            ASSERT_EQ(d.result, CODEC_ERR_READ) << "level/strategy " << strategy_level << " cut "
                                                << n;
        }
    }
}

TEST(Unpack, BytesAfterTheFinalBlockAreIgnoredAndReported)
{
    Bytes data = text_data(5000);
    Bytes stream = zlib_deflate(data, 9, 0);
    Bytes trailer = text("TRAILER");
    DecodeOptions o;
    o.with_remainder = true;
    Decoded d = decode(concat(stream, trailer), o);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.output, data);
    EXPECT_EQ(d.remainder, trailer);

    // The stream ends exactly at the end of a chunk: nothing is left over, and the
    // bytes after it are never asked for.
    o.read_piece = (int32_t)stream.size();
    d = decode(concat(stream, trailer), o);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.remainder_count, 0);

    // The unused bits of the last byte are skipped.
    BitSink s;
    begin_fixed(&s, true);
    put_symbol(&s, fixed_literal_code(), 'z');
    put_symbol(&s, fixed_literal_code(), 256);
    o.read_piece = CODEC_CHUNK;
    d = decode(concat(s.bytes, text("ab")), o);
    EXPECT_EQ(d.output, text("z"));
    EXPECT_EQ(d.remainder, text("ab"));

    // A failure leaves the remainder record alone.
    d = decode(Bytes{0x07}, o);
    EXPECT_EQ(d.result, CODEC_ERR_BLOCK_TYPE);
    EXPECT_EQ(d.remainder_count, -1);
}
