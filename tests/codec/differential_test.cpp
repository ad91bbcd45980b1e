// The codec's engines against the reference engines they replaced: for every input the
// same result, the same callback calls (each read's request and return, each write's
// size and bytes), the same remainder and, for the compressor, the same stream.
#include <gtest/gtest.h>
#include <zlib.h>
#ifdef HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <memory>
#include <set>

#include "codec_helpers.h"
#include "engine_log.h"
#include "image.h"
#include "pack.h"
#include "reference/reference_pack.h"
#include "reference/reference_unpack.h"

namespace {

// Deterministic pseudo-random numbers for choosing cases.
struct Rng {
    uint32_t x;
    uint32_t next()
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
    uint32_t below(uint32_t n) { return next() % n; }
};

// Both decoders on one input; returns the common result, failing the test on any
// difference.
int expect_same_unpack(const Bytes &input, const CallbackScript &script, const std::string &what)
{
    EngineRecord ours = run_unpack_engine(unpack_stream, input.data(), input.size(), script, true);
    EngineRecord ref = run_unpack_engine(reference::unpack_stream, input.data(), input.size(),
                                         script, true);
    EXPECT_EQ(record_difference(ours, ref), "") << what;
    return ref.result;
}

void expect_same_pack(const Bytes &input, const CallbackScript &script, const std::string &what)
{
    EngineRecord ours = run_pack_engine(pack_stream, input.data(), input.size(), script);
    EngineRecord ref = run_pack_engine(reference::pack_stream, input.data(), input.size(), script);
    EXPECT_EQ(record_difference(ours, ref), "") << what;
}

// The reference compressor's stream of data.
struct Collect {
    const Bytes *data;
    size_t at;
    Bytes out;
};
int32_t collect_read(void *user, uint8_t *buffer, int32_t count)
{
    Collect *c = (Collect *)user;
    size_t n = std::min((size_t)count, c->data->size() - c->at);
    memcpy(buffer, c->data->data() + c->at, n);
    c->at += n;
    return (int32_t)n;
}
int32_t collect_write(void *user, const uint8_t *buffer, int32_t count)
{
    Collect *c = (Collect *)user;
    c->out.insert(c->out.end(), buffer, buffer + count);
    return count;
}
Bytes reference_stream(const Bytes &data)
{
    Collect c = {&data, 0, Bytes()};
    EXPECT_EQ(reference::pack_stream(&c, collect_read, collect_write), 0);
    return c.out;
}

#ifdef HAVE_LIBDEFLATE
Bytes libdeflate_stream(const Bytes &data, int level)
{
    libdeflate_compressor *c = libdeflate_alloc_compressor(level);
    Bytes out(data.size() + data.size() / 8 + 1024);
    size_t n = libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size());
    libdeflate_free_compressor(c);
    out.resize(n);
    return out;
}
#endif

// Repeats of a random block with one byte changed in each: matches of length 250,
// symbol 284 with extra value 23, one bit flip away from the refused 31.
Bytes long_repeats(size_t size)
{
    Bytes block = random_data(251, 17), out;
    while (out.size() < size) {
        block[out.size() % 251] ^= 0x5a;
        out.insert(out.end(), block.begin(), block.end());
    }
    out.resize(size);
    return out;
}

std::vector<Bytes> sample_data(size_t size)
{
    return {
        long_repeats(size),
        text_data(size),
        executable_data(size),
        structured_data(size),
        random_data(size, 21),
        Bytes(size, 0),
        concat(concat(text_data(size / 4), random_data(size / 4, 5)),
               concat(Bytes(size / 4, 0xaa), executable_data(size / 4))),
    };
}

// Streams of every producer at several settings: the reference compressor, zlib at
// every level and strategy, libdeflate where it is built.
struct NamedStream {
    std::string name;
    Bytes stream;
};
std::vector<NamedStream> streams_of(const std::vector<Bytes> &data)
{
    std::vector<NamedStream> streams;
    for (size_t i = 0; i < data.size(); i++) {
        std::string tag = "sample " + std::to_string(i) + " ";
        streams.push_back({tag + "ours", reference_stream(data[i])});
        for (int level : {0, 1, 6, 9})
            streams.push_back({tag + "zlib-" + std::to_string(level),
                               zlib_deflate(data[i], level, Z_DEFAULT_STRATEGY)});
        for (int strategy : {Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED})
            streams.push_back({tag + "zlib strategy " + std::to_string(strategy),
                               zlib_deflate(data[i], 6, strategy)});
#ifdef HAVE_LIBDEFLATE
        for (int level : {1, 6, 12})
            streams.push_back({tag + "libdeflate-" + std::to_string(level),
                               libdeflate_stream(data[i], level)});
#endif
    }
    return streams;
}

// unpack_image and unpack_memory, which decode in place, against the reference decoder
// behind the memory adapters, as unpack_memory ran before: the same result, the same out
// size and the same data. The destinations are exactly as large as the capacity, so
// that the sanitizer build sees any write past it. Returns the reference's out size.
int32_t expect_same_memory_unpack(const Bytes &stream, int32_t capacity, const std::string &what)
{
    Bytes image = concat(Bytes{IMAGE_PACKED}, stream);
    const int32_t n = (int32_t)image.size();
    // Left uninitialised: a roomy destination costs nothing beyond what is written.
    std::unique_ptr<uint8_t[]> ref_out(new uint8_t[(size_t)capacity]),
        image_out(new uint8_t[(size_t)capacity]), memory_out(new uint8_t[(size_t)capacity]);
    MemoryTransfer t = {image.data(), n, 1, ref_out.get(), capacity, 0};
    int ref = reference::unpack_stream(&t, memory_read, memory_write, nullptr);
    int32_t ref_size = ref == 0 ? t.destination_position : 0;
    int32_t image_size = -1, memory_size = -1;
    int result = unpack_image(image.data(), n, image_out.get(), capacity, &image_size);
    unpack_memory(image.data(), n, memory_out.get(), capacity, &memory_size);
    EXPECT_EQ(result, ref) << what;
    EXPECT_EQ(image_size, ref_size) << what;
    EXPECT_EQ(memory_size, ref_size) << what;
    if (image_size == ref_size && memory_size == ref_size && ref_size > 0) {
        EXPECT_EQ(memcmp(image_out.get(), ref_out.get(), (size_t)ref_size), 0) << what;
        EXPECT_EQ(memcmp(memory_out.get(), ref_out.get(), (size_t)ref_size), 0) << what;
    }
    return ref_size;
}

// The same at capacities around the stream's own output: room to spare, exactly enough,
// one byte short, half, none.
void expect_same_memory_unpack_at_capacities(const Bytes &stream, const std::string &what)
{
    int32_t size = expect_same_memory_unpack(stream, 1 << 18, what + " roomy");
    for (int32_t capacity : {size, size - 1, size / 2, 0})
        if (capacity >= 0)
            expect_same_memory_unpack(stream, capacity, what + " capacity " + std::to_string(capacity));
}

CallbackScript pieces(std::vector<int32_t> p)
{
    CallbackScript s;
    s.read_pieces = std::move(p);
    return s;
}

}  // namespace

// Whole streams through reads of every size, with bytes after the final block.
TEST(Differential, DecoderOnStreamsOfEveryProducer)
{
    const Bytes trailer = random_data(300, 8);
    const CallbackScript scripts[] = {
        CallbackScript(), pieces({1}), pieces({7, 1, 4096, 3}), pieces({32768, 5}),
        pieces({100, 32768, 32767, 1}),
    };
    for (size_t size : {(size_t)5000, (size_t)140000}) {
        for (const NamedStream &s : streams_of(sample_data(size))) {
            Bytes input = concat(s.stream, trailer);
            for (size_t k = 0; k < sizeof scripts / sizeof scripts[0]; k++) {
                if (size > 5000 && scripts[k].read_pieces == std::vector<int32_t>{1})
                    continue;  // one byte a time on the large streams is slow and adds nothing
                int result = expect_same_unpack(input, scripts[k],
                                                s.name + " script " + std::to_string(k));
                EXPECT_EQ(result, 0) << s.name;
            }
        }
    }
}

// The in-place decoder of unpack_memory on whole streams, cut and damaged ones and
// random bits, at every capacity that changes the outcome.
TEST(Differential, MemoryDecoderAsThroughTheAdapters)
{
    const Bytes trailer = random_data(300, 8);
    Rng rng = {4242};
    for (size_t size : {(size_t)3000, (size_t)140000}) {
        for (const NamedStream &s : streams_of(sample_data(size))) {
            expect_same_memory_unpack_at_capacities(concat(s.stream, trailer), s.name);
            if (size > 3000)
                continue;
            for (size_t n = 0; n < s.stream.size(); n += 1 + s.stream.size() / 40)
                expect_same_memory_unpack_at_capacities(
                    Bytes(s.stream.begin(), s.stream.begin() + (long)n), s.name + " cut " + std::to_string(n));
            for (int k = 0; k < 40; k++) {
                Bytes damaged = s.stream;
                size_t reach = rng.below(4) == 0 ? damaged.size() : std::min(damaged.size(), (size_t)80);
                size_t bit = rng.below((uint32_t)(8 * reach));
                damaged[bit / 8] ^= (uint8_t)(1 << (bit % 8));
                expect_same_memory_unpack_at_capacities(damaged, s.name + " flip " + std::to_string(k));
            }
        }
    }
    for (int k = 0; k < 600; k++) {
        Bytes input = random_data(64 + rng.below(3000), rng.next());
        input[0] = (uint8_t)((input[0] & ~7) | (k % 3 == 0 ? 5 : k % 3 == 1 ? 3 : (input[0] & 7)));
        expect_same_memory_unpack_at_capacities(input, "random stream " + std::to_string(k));
    }
}

// Cut streams and streams with flipped bits, until every result that input can give has
// been met, each from both decoders alike.
TEST(Differential, DecoderOnDamagedStreams)
{
    std::vector<NamedStream> streams = streams_of(sample_data(3000));
    std::set<int> results;
    Rng rng = {12345};
    for (const NamedStream &s : streams) {
        // Every cut of the small streams, read whole and a byte at a time.
        for (size_t n = 0; n < s.stream.size(); n += 1 + s.stream.size() / 300) {
            Bytes cut(s.stream.begin(), s.stream.begin() + (long)n);
            results.insert(expect_same_unpack(cut, CallbackScript(), s.name + " cut " + std::to_string(n)));
            results.insert(expect_same_unpack(cut, pieces({1}), s.name + " cut bytewise " + std::to_string(n)));
        }
        // One to three flipped bits, mostly near the start where the headers are.
        for (int k = 0; k < 150; k++) {
            Bytes damaged = s.stream;
            int flips = 1 + (int)rng.below(3);
            for (int f = 0; f < flips && !damaged.empty(); f++) {
                size_t reach = rng.below(4) == 0 ? damaged.size() : std::min(damaged.size(), (size_t)80);
                size_t bit = rng.below((uint32_t)(8 * reach));
                damaged[bit / 8] ^= (uint8_t)(1 << (bit % 8));
            }
            CallbackScript script = rng.below(2) ? CallbackScript() : pieces({1 + (int32_t)rng.below(40)});
            results.insert(expect_same_unpack(damaged, script, s.name + " flip " + std::to_string(k)));
        }
        // Other code-length code lengths in a dynamic header (3-bit fields from bit 17):
        // codes that overflow their tree or clash in it.
        if (s.stream.size() > 20 && (s.stream[0] & 6) == 4) {
            for (int k = 0; k < 100; k++) {
                Bytes damaged = s.stream;
                auto set_bits = [&](size_t at, uint32_t value, size_t count) {
                    for (size_t b = 0; b < count; b++) {
                        size_t bit = at + b;
                        damaged[bit / 8] = (uint8_t)((damaged[bit / 8] & ~(1 << (bit % 8))) |
                                                     (((value >> b) & 1) << (bit % 8)));
                    }
                };
                if (k % 2) {
                    for (int f = 1 + (int)rng.below(4); f > 0; f--)
                        set_bits(17 + 3 * rng.below(19), rng.below(8), 3);
                } else {
                    // All 19 lengths sent, most of them long.
                    set_bits(13, 15, 4);
                    for (size_t f = 0; f < 19; f++)
                        set_bits(17 + 3 * f, rng.below(3) ? 5 + rng.below(3) : rng.below(8), 3);
                }
                results.insert(expect_same_unpack(damaged, CallbackScript(),
                                                  s.name + " header " + std::to_string(k)));
            }
        }
    }
    // Length symbol 284 with each extra value after a literal: 31 is refused, and a cut
    // inside the extra bits is a read failure.
    const Code fixed = fixed_literal_code();
    for (uint32_t extra = 0; extra < 32; extra++) {
        BitSink sink;
        put_bits(&sink, 3, 3);
        put_symbol(&sink, fixed, 'a');
        put_symbol(&sink, fixed, 284);
        put_bits(&sink, extra, 5);
        put_symbol(&sink, fixed_distance_code(), 0);
        put_symbol(&sink, fixed, 256);
        for (size_t n = 1; n <= sink.bytes.size(); n++)
            results.insert(expect_same_unpack(Bytes(sink.bytes.begin(), sink.bytes.begin() + (long)n),
                                              CallbackScript(), "symbol 284 extra " + std::to_string(extra)));
    }
    // The same with a 3-bit code for 284, whose extra bits then lie within the first
    // table level: its slots hold whole lengths, the one of extra value 31 refused. The
    // literals around the match put it in the fast loops; the codes are complete (tabled
    // from their lengths) and not (tabled from the tree).
    for (bool complete : {true, false}) {
        std::vector<int> literal_lengths(286, 0), distance_lengths = {1, 1};
        literal_lengths['a'] = 1;
        literal_lengths[256] = 2;
        literal_lengths[284] = 3;
        literal_lengths['b'] = complete ? 3 : 0;
        const Code literals = make_code(literal_lengths), distances = make_code(distance_lengths);
        for (uint32_t extra = 0; extra < 32; extra++) {
            BitSink sink;
            put_dynamic_header(&sink, true, literal_lengths, distance_lengths);
            for (int i = 0; i < 300; i++) {
                put_symbol(&sink, literals, 'a');
                if (i == 100) {
                    put_symbol(&sink, literals, 284);
                    put_bits(&sink, extra, 5);
                    put_symbol(&sink, distances, 0);
                }
            }
            put_symbol(&sink, literals, 256);
            std::string what = std::string(complete ? "complete" : "incomplete") +
                               " code, symbol 284 extra " + std::to_string(extra);
            int result = expect_same_unpack(sink.bytes, CallbackScript(), what);
            EXPECT_EQ(result, extra == 31 ? CODEC_ERR_BAD_LENGTH : CODEC_OK) << what;
            expect_same_memory_unpack_at_capacities(sink.bytes, what);
        }
    }
    for (int r : {(int)CODEC_OK, (int)CODEC_ERR_READ, (int)CODEC_ERR_BLOCK_TYPE, (int)CODEC_ERR_STORED_LENGTH,
                  (int)CODEC_ERR_TREE_FULL, (int)CODEC_ERR_CODE_CLASH, (int)CODEC_ERR_BAD_CODE,
                  (int)CODEC_ERR_NO_PREVIOUS, (int)CODEC_ERR_LENGTHS_OVERRUN, (int)CODEC_ERR_BAD_LENGTH,
                  (int)CODEC_ERR_DISTANCE})
        EXPECT_EQ(results.count(r), 1u) << "no damaged stream gave " << r;
}

// Random bits behind each of the three block headers.
TEST(Differential, DecoderOnRandomStreams)
{
    Rng rng = {777};
    for (int k = 0; k < 3000; k++) {
        Bytes input = random_data(64 + rng.below(3000), rng.next());
        input[0] = (uint8_t)((input[0] & ~7) | (k % 3 == 0 ? 5 : k % 3 == 1 ? 3 : (input[0] & 7)));
        CallbackScript script = k % 2 ? CallbackScript() : pieces({1 + (int32_t)rng.below(9)});
        expect_same_unpack(input, script, "random stream " + std::to_string(k));
    }
}

// Matches of every kind of copy: each distance class (1, the short patterns, 8 and
// more, the far end of the window), every length class, and output positions near the
// end of the buffer and the ring, where copies wrap and the buffer is handed over on
// the way.
TEST(Differential, DecoderMatchCopies)
{
    const Code fixed = fixed_literal_code(), fixed_dist = fixed_distance_code();
    const int distances[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 100, 258, 259, 4000,
                             32000, 32767, 32768};
    const int lengths[] = {3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 17, 31, 32, 33, 64, 100, 255, 257, 258};
    const size_t prefixes[] = {40, 1000, 32000, 32500, 32700, 32760, 32768, 33000, 40000, 65500};
    for (size_t prefix : prefixes) {
        for (int distance : distances) {
            if ((size_t)distance > prefix)
                continue;
            BitSink s;
            Bytes history = random_data(prefix, (uint32_t)prefix);
            for (size_t at = 0; at < prefix; at += 65535)
                put_stored(&s, false, Bytes(history.begin() + (long)at,
                                            history.begin() + (long)std::min(prefix, at + 65535)));
            begin_fixed(&s, true);
            for (int length : lengths) {
                put_symbol(&s, fixed, 'x');
                put_match(&s, fixed, fixed_dist, length, distance);
            }
            put_symbol(&s, fixed, 256);
            const std::string what = "prefix " + std::to_string(prefix) + " distance " +
                                     std::to_string(distance);
            EXPECT_EQ(expect_same_unpack(s.bytes, CallbackScript(), what), 0) << what;
            expect_same_unpack(s.bytes, pieces({7, 32768}), what + " in pieces");
            expect_same_memory_unpack_at_capacities(s.bytes, what + " in memory");
        }
    }
}

// Every kind of entry right after a literal, where the decoder into memory takes a
// second literal from the same word load without a branch: a literal whose code is
// short or goes past the first table level, lengths whose extra bits lie within the
// first level and past it, the end of the block, and bits that lead to an empty slot of
// either level, in a code with room to spare. The symbols come in random order over
// blocks of a few hundred, with room for the fast loops behind them.
TEST(Differential, EntriesAfterALiteral)
{
    std::vector<int> literal_lengths(286, 0), distance_lengths(4, 2);
    for (int c : {'a', 'b', 'c', 'd'})
        literal_lengths[(size_t)c] = 3;
    for (int c : {(int)'e', (int)'f', (int)'g', 256})
        literal_lengths[(size_t)c] = 4;
    for (int symbol : {257, 258, 259, 260})  // lengths 3 to 6
        literal_lengths[(size_t)symbol] = 5;
    literal_lengths[265] = 6;  // 11 and 12, the extra bit within the first level
    literal_lengths[273] = 6;  // 35 to 42
    for (int c : {(int)'x', (int)'y', (int)'z', 280})  // 280: 115 to 130, past the first level
        literal_lengths[(size_t)c] = 12;
    literal_lengths['v'] = 13;
    literal_lengths[284] = 13;
    literal_lengths['w'] = 15;
    const Code literals = make_code(literal_lengths), distances = make_code(distance_lengths);
    const int shorts[] = {'a', 'b', 'c', 'd', 'e', 'f', 'g'}, longs[] = {'x', 'y', 'z', 'v', 'w'};
    const int matches[] = {257, 258, 259, 260, 265, 273, 280, 284};
    // Past the last code, which has the longest length, the code space is empty: at the
    // first level under the all-ones index, at the second right after that last code.
    struct Empty {
        uint32_t code;
        int length;
    } const empties[] = {{0x7ff, 11}, {literals.codes['w'] + 1, 15}};
    Rng rng = {777};
    const Bytes trailer = random_data(64, 9);
    for (int fault = -1; fault < 40; fault++) {
        BitSink s;
        size_t written = 0;
        bool faulted = false;
        for (int block = 0; block < 6 && !faulted; block++) {
            put_dynamic_header(&s, block == 5, literal_lengths, distance_lengths);
            int previous = 0;  // 1 after a literal
            for (int i = 0; i < 400 && !faulted; i++) {
                uint32_t kind = rng.below(10);
                if (fault >= 0 && previous == 1 && rng.below(300) == 0) {
                    const Empty &e = empties[fault % 2];
                    put_code(&s, e.code, e.length);
                    faulted = true;
                } else if (kind < 5 || written < 4) {
                    put_symbol(&s, literals, kind < 4 ? shorts[rng.below(7)] : longs[rng.below(5)]);
                    written++;
                    previous = 1;
                } else {
                    int symbol = matches[rng.below(8)];
                    put_symbol(&s, literals, symbol);
                    int length = 0;
                    for (int k = 0; k < LENGTH_SYMBOLS; k++) {
                        if (FIRST_LENGTH_SYMBOL + k == symbol) {
                            // 284's extra value 31 is refused: not this test's concern.
                            uint32_t extra = rng.below((1u << LENGTH_EXTRA[k]) - (symbol == 284));
                            put_bits(&s, extra, LENGTH_EXTRA[k]);
                            length = LENGTH_BASE[k] + (int)extra;
                        }
                    }
                    put_symbol(&s, distances, (int)rng.below(4));
                    written += (size_t)length;
                    previous = 0;
                }
            }
            if (!faulted)
                put_symbol(&s, literals, 256);
        }
        Bytes input = concat(s.bytes, trailer);
        const std::string what = "fault " + std::to_string(fault);
        int result = expect_same_unpack(input, CallbackScript(), what);
        EXPECT_EQ(result, faulted ? CODEC_ERR_BAD_CODE : CODEC_OK) << what;
        expect_same_unpack(input, pieces({5, 1000, 3}), what + " in pieces");
        expect_same_memory_unpack_at_capacities(input, what + " in memory");
    }
}

// Matches that take the most bits there are, a 15-bit length code with 5 extra bits and
// a 15-bit distance code with 13, each followed by a literal whose code passes the first
// table level: after such a match the bit buffer must still hold the whole next code,
// which the fast loops look up before their next word load. Short literals of 2 and 3
// bits before them move the matches over every bit position of the word loads.
TEST(Differential, LongestMatchCodes)
{
    std::vector<int> literal_lengths(286, 0), distance_lengths(30, 0);
    for (int c : {'a', 'b', 'c'})
        literal_lengths[(size_t)c] = 2;
    literal_lengths['d'] = 3;
    literal_lengths[256] = 4;
    for (int c : {'x', 'y'})
        literal_lengths[(size_t)c] = 12;
    for (int symbol : {(int)'v', (int)'w', 281, 282, 283, 284})  // lengths 131 to 257
        literal_lengths[(size_t)symbol] = 15;
    distance_lengths[0] = 2;
    for (int symbol : {27, 28, 29})  // distances 12,289 to 32,768
        distance_lengths[(size_t)symbol] = 15;
    const Code literals = make_code(literal_lengths), distances = make_code(distance_lengths);
    const int shorts[] = {'a', 'b', 'c', 'd'}, longs[] = {'x', 'y', 'v', 'w'};
    Rng rng = {4242};
    BitSink s;
    put_dynamic_header(&s, true, literal_lengths, distance_lengths);
    // The whole window first, so that every distance reaches history.
    for (int i = 0; i < 33000; i++)
        put_symbol(&s, literals, shorts[rng.below(4)]);
    for (int i = 0; i < 3000; i++) {
        for (uint32_t k = rng.below(4); k > 0; k--)
            put_symbol(&s, literals, shorts[rng.below(4)]);
        int length = 131 + (int)rng.below(127);
        int distance = rng.below(8) == 0 ? 1 : 12289 + (int)rng.below(32768 - 12289 + 1);
        put_match(&s, literals, distances, length, distance);
        put_symbol(&s, literals, longs[rng.below(4)]);
    }
    put_symbol(&s, literals, 256);
    EXPECT_EQ(expect_same_unpack(s.bytes, CallbackScript(), "longest codes"), CODEC_OK);
    expect_same_unpack(s.bytes, pieces({5, 1000, 3}), "longest codes in pieces");
    expect_same_memory_unpack_at_capacities(s.bytes, "longest codes in memory");
}

// Reads that fail, return too much or report the end early, and writes that take too
// little, too much or nothing, at every call the streams make.
TEST(Differential, DecoderCallbackFailures)
{
    std::vector<NamedStream> streams = streams_of({concat(text_data(70000), executable_data(70000))});
    for (const NamedStream &s : streams) {
        for (int32_t call = 0; call < 6; call++) {
            CallbackScript script = pieces({20000, 13000, 0, 32768});
            const std::string what = s.name + " call " + std::to_string(call);
            expect_same_unpack(s.stream, script, what + " with an early end");
            script.read_fail_at = call;
            expect_same_unpack(s.stream, script, what + " failing read");
            script.read_fail_at = -1;
            script.read_excess_at = call;
            expect_same_unpack(s.stream, script, what + " excess read");
            for (int how = 0; how < 3; how++) {
                CallbackScript w = pieces({1000, 32768});
                (how == 0 ? w.write_short_at : how == 1 ? w.write_fail_at : w.write_excess_at) = call;
                expect_same_unpack(s.stream, w, what + " write " + std::to_string(how));
            }
        }
    }
}

// The compressor: the same stream and the same calls, over inputs read in pieces of
// every size, ended early, and callbacks that fail at every call.
TEST(Differential, CompressorOutputAndCalls)
{
    std::vector<Bytes> inputs = sample_data(100000);
    for (size_t n : {0, 1, 2, 3, 4, 257, 258, 259, 32511, 32512, 32513, 32767, 32768, 65279,
                     65280, 65281, 65535, 65536, 65537, 98304}) {
        inputs.push_back(text_data(n));
        inputs.push_back(executable_data(n));
        inputs.push_back(Bytes(n, 0));
    }
    inputs.push_back(concat(executable_data(300000), text_data(200000)));
    // Records with noise: matches far back with long distance codes, whose code and
    // extra bits together pass what a 32-bit word holds behind 7 waiting bits.
    inputs.push_back(structured_data(200000));
    const CallbackScript scripts[] = {
        CallbackScript(), pieces({7, 1, 30000, 3}), pieces({32768, 0, 500}),
        pieces({65536 - 32768, 1}),
    };
    for (size_t i = 0; i < inputs.size(); i++) {
        for (size_t k = 0; k < sizeof scripts / sizeof scripts[0]; k++)
            expect_same_pack(inputs[i], scripts[k],
                             "input " + std::to_string(i) + " script " + std::to_string(k));
    }
    Bytes data = concat(text_data(90000), executable_data(90000));
    for (int32_t call = 0; call < 8; call++) {
        const std::string what = "call " + std::to_string(call);
        CallbackScript script = pieces({9000, 32768});
        script.read_fail_at = call;
        expect_same_pack(data, script, what + " failing read");
        script.read_fail_at = -1;
        script.read_excess_at = call;
        expect_same_pack(data, script, what + " excess read");
        for (int how = 0; how < 3; how++) {
            CallbackScript w;
            (how == 0 ? w.write_short_at : how == 1 ? w.write_fail_at : w.write_excess_at) = call;
            expect_same_pack(data, w, what + " write " + std::to_string(how));
        }
    }
}

// Noise in which no 3 bytes recur: the two 7-bit halves of a counter and 0xff, with the
// high bit set throughout.
Bytes unique_noise(size_t size)
{
    Bytes out;
    for (uint32_t k = 0; out.size() < size; k++) {
        out.push_back((uint8_t)(0x80 | (k >> 7 & 0x7f)));
        out.push_back((uint8_t)(0x80 | (k & 0x7f)));
        out.push_back(0xff);
    }
    out.resize(size);
    return out;
}

// The walk takes a chain two steps at a time and stops at the reach of 32,512 bytes and
// at 20 candidates. Here the position of an 8-byte marker has one match of 8 bytes, at
// a distance just within the reach, at it or just past it, and is the k-th candidate
// behind k - 1 nearer copies of its first 3 bytes; noise in which nothing recurs keeps
// every other chain entry away (a byte of its own before each copy, so that no match
// starts sooner).
TEST(Differential, CompressorChainsAtTheReach)
{
    const int32_t reach = 32512, base = 300;
    const Bytes marker = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    for (int32_t k : {1, 2, 3, 4, 5, 19, 20, 21}) {
        for (int32_t distance : {reach - 1, reach, reach + 1}) {
            Bytes data = unique_noise((size_t)(base + distance + 1000));
            uint8_t own = 0x10;
            auto place = [&](int32_t at, size_t length) {
                data[(size_t)at - 1] = own++;
                std::copy(marker.begin(), marker.begin() + (long)length, data.begin() + at);
            };
            place(base, marker.size());
            for (int32_t j = k - 1; j >= 1; j--)
                place(base + distance - 40 * j, 3);
            place(base + distance, marker.size());
            expect_same_pack(data, CallbackScript(),
                             "candidate " + std::to_string(k) + " at " + std::to_string(distance));
        }
    }
    // Groups of three copies of the marker, 40 bytes apart, each group 1 to 9 moves of
    // the buffer (32,768 bytes) after the one before, give or take a little: the first
    // copy of a group is entered behind a head that fell below the buffer one or more
    // moves ago, and the walks of the next two go through its step.
    {
        std::vector<int32_t> groups;
        int32_t at = base;
        for (int32_t moves = 1; moves <= 9; moves++) {
            for (int32_t change : {-300, 0, 300}) {
                groups.push_back(at);
                at += moves * 32768 + change;
            }
        }
        Bytes data = unique_noise((size_t)at + 1000);
        uint8_t own = 0x10;
        for (int32_t group : groups) {
            for (int32_t j = 0; j < 3; j++) {
                data[(size_t)(group + 40 * j - 1)] = own++;
                std::copy(marker.begin(), marker.end(), data.begin() + group + 40 * j);
            }
        }
        expect_same_pack(data, CallbackScript(), "groups moves apart");
    }
    // Few byte values: chains far longer than the candidates looked at.
    for (uint32_t values : {2u, 3u, 5u}) {
        Bytes data = random_data(150000, values);
        for (uint8_t &x : data)
            x = (uint8_t)(x % values);
        expect_same_pack(data, pieces({4096, 30000}), std::to_string(values) + " values");
    }
}

// Code lengths and codes from random frequencies, with many ties and long codes.
TEST(Differential, CodeLengths)
{
    Rng rng = {99};
    for (int k = 0; k < 4000; k++) {
        int32_t n = k % 3 == 0 ? 286 : k % 3 == 1 ? 30 : 19;
        int32_t limit = n == 19 ? 7 : 15;
        std::vector<CodeNode> ours((size_t)(2 * n));
        std::vector<reference::CodeNode> ref((size_t)(2 * n));
        int shape = (int)rng.below(4);
        for (int32_t i = 0; i < n; i++) {
            int32_t f = shape == 0   ? (int32_t)rng.below(4)                     // many ties
                        : shape == 1 ? (int32_t)(1u << rng.below(20))            // long codes
                        : shape == 2 ? (rng.below(3) ? 0 : (int32_t)rng.below(1000))
                                     : (int32_t)rng.below(100000);
            ours[(size_t)i].freq = f;
            ref[(size_t)i].freq = f;
        }
        ASSERT_EQ(build_code_lengths(ours.data(), n, limit), 0);
        ASSERT_EQ(reference::build_code_lengths(ref.data(), n, limit), 0);
        for (int32_t i = 0; i < n; i++) {
            ASSERT_EQ(ours[(size_t)i].len, ref[(size_t)i].len) << "case " << k << " symbol " << i;
            ASSERT_EQ(ours[(size_t)i].code, ref[(size_t)i].code) << "case " << k << " symbol " << i;
        }
    }
}
