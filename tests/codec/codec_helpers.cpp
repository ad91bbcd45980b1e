// Helpers for the codec tests: hand-made bit streams, recorders, zlib and test data.
#include "codec_helpers.h"

#include "deflate_format.h"

#include <stdio.h>
#include <string.h>
#include <zlib.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>

// Builds DEFLATE streams bit by bit, runs the packer and unpacker under test through recording
// callbacks, and makes test data that repeats from run to run or comes from the test program
// itself. The stream builders all end in put_bits, which fills each byte from its lowest bit, or
// in put_aligned_bytes; a BitSink carries the position between them, so calls must follow stream
// order. decode and pack hand a recorder to the library as its user pointer, and the options make
// those callbacks deliver small pieces, misreport or fail. The zlib functions give an independent
// second opinion on raw streams.
void put_bits(BitSink *sink, uint32_t value, int count)
{
    for (int i = 0; i < count; i++) {
        // used counts the bits taken in the last byte. An empty sink must start at 8, or back()
        // below would have no byte to work on.
        if (sink->used == 8) {
            sink->bytes.push_back(0);
            sink->used = 0;
        }
        if ((value >> i) & 1)
            sink->bytes.back() |= (uint8_t)(1 << sink->used);
        sink->used++;
    }
}

// Huffman codes go in from their top bit, unlike plain numbers: code 110 of length 3 is sent as 1,
// 1, 0 and fills the low bits of an empty byte as 011.
void put_code(BitSink *sink, uint32_t code, int length)
{
    for (int i = length - 1; i >= 0; i--)
        put_bits(sink, (code >> i) & 1, 1);
}

void put_aligned_bytes(BitSink *sink, const Bytes &data)
{
    // Marks the last byte full, so its unused bits stay zero. It also remains 8 afterwards, and
    // the next put_bits starts a new byte.
    sink->used = 8;
    sink->bytes.insert(sink->bytes.end(), data.begin(), data.end());
}

std::vector<uint32_t> canonical_codes(const std::vector<int> &lengths)
{
    struct Node {
        int16_t len, code;
    };
    std::vector<Node> nodes;
    for (int len : lengths)
        nodes.push_back(Node{(int16_t)len, 0});
    assign_canonical_codes(nodes.data(), (int32_t)nodes.size());
    std::vector<uint32_t> codes;
    // The step through uint16_t keeps a code with bit 15 set from being widened with ones.
    for (const Node &n : nodes)
        codes.push_back((uint32_t)(uint16_t)n.code);
    return codes;
}

Code make_code(const std::vector<int> &lengths)
{
    return Code{lengths, canonical_codes(lengths)};
}

// A symbol of length 0 has no code and writes nothing, so callers must pick symbols that the code
// includes.
void put_symbol(BitSink *sink, const Code &code, int symbol)
{
    put_code(sink, code.codes[(size_t)symbol], code.lengths[(size_t)symbol]);
}

Code fixed_literal_code()
{
    // 288 and not 286: the last two symbols never stand for data but still take part in the
    // numbering of the codes.
    std::vector<int> lengths(288);
    for (int i = 0; i < 288; i++)
        lengths[(size_t)i] = fixed_literal_length(i);
    return make_code(lengths);
}

// With equal lengths the canonical code of each distance symbol is its own number.
Code fixed_distance_code() { return make_code(std::vector<int>(32, FIXED_DISTANCE_BITS)); }

void put_block_header(BitSink *sink, bool final, int type)
{
    put_bits(sink, final ? 1 : 0, 1);
    put_bits(sink, (uint32_t)type, 2);
}

// The length field has 16 bits, so data may be at most 65535 bytes. The length and its complement
// go low byte first: 5 bytes of data give 05 00 FA FF.
void put_stored(BitSink *sink, bool final, const Bytes &data)
{
    put_block_header(sink, final, 0);
    size_t n = data.size();
    put_aligned_bytes(sink, Bytes{(uint8_t)n, (uint8_t)(n >> 8), (uint8_t)~n, (uint8_t)(~n >> 8)});
    put_aligned_bytes(sink, data);
}

void begin_fixed(BitSink *sink, bool final) { put_block_header(sink, final, 1); }

void put_match(BitSink *sink, const Code &literals, const Code &distances, int length, int distance)
{
    // Searching down from the top finds the largest base that fits, so length 258 gets its own
    // symbol and not the one below with full extra bits. Length 12 has base 11 and sends 1 in one
    // extra bit. The loops have no lower stop: length must be at least 3 and distance at least 1.
    int ls = LENGTH_SYMBOLS - 1;
    while (LENGTH_BASE[ls] > length)
        ls--;
    put_symbol(sink, literals, FIRST_LENGTH_SYMBOL + ls);
    put_bits(sink, (uint32_t)(length - LENGTH_BASE[ls]), LENGTH_EXTRA[ls]);
    int ds = DISTANCE_SYMBOLS - 1;
    while (DISTANCE_BASE[ds] > distance)
        ds--;
    put_symbol(sink, distances, ds);
    put_bits(sink, (uint32_t)(distance - DISTANCE_BASE[ds]), DISTANCE_EXTRA[ds]);
}

// A complete code: 0 to 12 in 4 bits, 13 to 18 in 5 bits. (The decoder's trees have
// room for complete codes; some far from complete need more nodes and are refused.)
Code dynamic_length_code()
{
    // The code is exactly full: 13 codes of 4 bits and 6 of 5 bits make 13/16 + 6/32 = 1.
    std::vector<int> lengths(19, 4);
    for (int i = 13; i < 19; i++)
        lengths[(size_t)i] = 5;
    return make_code(lengths);
}

void put_dynamic_header(BitSink *sink, bool final, const std::vector<int> &literal_lengths,
                        const std::vector<int> &distance_lengths,
                        const std::vector<LengthStep> &steps)
{
    put_block_header(sink, final, 2);
    // The header stores counts less their minimum, so 286 literal lengths are sent as 29. At least
    // 257 literal lengths and one distance length are needed.
    put_bits(sink, (uint32_t)literal_lengths.size() - 257, 5);
    put_bits(sink, (uint32_t)distance_lengths.size() - 1, 5);
    put_bits(sink, 19 - 4, 4);
    Code length_code = dynamic_length_code();
    for (int i = 0; i < 19; i++)
        put_bits(sink, (uint32_t)length_code.lengths[CODE_LENGTH_ORDER[i]], 3);
    // Steps replace the lengths themselves; the two vectors then supply only their sizes. A test
    // can so write repeats, even ones that do not agree with the counts. extra is the raw field,
    // not the repeat count: symbol 16 with extra 0 repeats 3 times.
    if (!steps.empty()) {
        for (const LengthStep &step : steps) {
            put_symbol(sink, length_code, step.symbol);
            if (step.symbol >= 16)
                put_bits(sink, (uint32_t)step.extra, REPEAT_EXTRA[step.symbol - 16]);
        }
        return;
    }
    // Without steps each length is sent as its own symbol, with no repeats, so it must lie in 0 to
    // 15.
    for (int len : literal_lengths)
        put_symbol(sink, length_code, len);
    for (int len : distance_lengths)
        put_symbol(sink, length_code, len);
}

// ---- Callback recorders ----

namespace {
struct Recorder {
    const Bytes *input;
    size_t position;
    const DecodeOptions *options;
    Decoded *decoded;
};

int32_t recorder_read(void *user, uint8_t *buffer, int32_t count)
{
    Recorder *r = (Recorder *)user;
    const DecodeOptions &o = *r->options;
    // The failure comes at the first call that starts at or after the mark. With a mark of 10 and
    // pieces of 4, three reads deliver 12 bytes and the fourth fails; a negative mark turns this
    // off.
    if (o.read_fail_after >= 0 && r->position >= (size_t)o.read_fail_after)
        return -5;
    size_t left = r->input->size() - r->position;
    size_t n = std::min(left, (size_t)std::min(count, o.read_piece));
    if (n == 0)
        return 0;
    memcpy(buffer, r->input->data() + r->position, n);
    r->position += n;
    // Claims more bytes than were put in the buffer, to show how the decoder takes a faulty
    // reader. The end of input is still reported as a plain 0.
    if (o.read_excess > 0)
        return (int32_t)n + o.read_excess;
    return (int32_t)n;
}

int32_t recorder_write(void *user, const uint8_t *buffer, int32_t count)
{
    Recorder *r = (Recorder *)user;
    Decoded *d = r->decoded;
    int32_t taken = count;
    // The number of sizes recorded so far is the index of this call, counted from 0. The chosen
    // call accepts one byte less than offered, and only accepted bytes reach output, while
    // write_sizes keeps the size offered.
    if ((int32_t)d->write_sizes.size() == r->options->write_short_at)
        taken = count - 1;
    d->write_sizes.push_back(count);
    d->output.insert(d->output.end(), buffer, buffer + std::max(taken, 0));
    return taken;
}
}  // namespace

Decoded decode(const Bytes &stream, const DecodeOptions &options)
{
    Decoded d;
    Recorder r = {&stream, 0, &options, &d};
    static UnpackRemainder remainder;  // 32 KiB: kept off the test's stack
    // The static object keeps its contents between calls; -1 tells a remainder set by this call
    // from one left untouched.
    remainder.count = -1;
    d.result = unpack_stream(&r, recorder_read, recorder_write,
                             options.with_remainder ? &remainder : nullptr);
    if (options.with_remainder && remainder.count >= 0) {
        d.remainder_count = remainder.count;
        d.remainder.assign(remainder.data, remainder.data + remainder.count);
    }
    return d;
}

// ---- zlib ----

Bytes zlib_deflate(const Bytes &data, int level, int strategy)
{
    z_stream z;
    memset(&z, 0, sizeof z);
    // Negative window bits select a raw stream with a 32 KiB window, without zlib header or
    // checksum.
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK)
        return Bytes();
    // Z_FINISH is called only once, so the whole output must fit at the first try.
    Bytes out(deflateBound(&z, (uLong)data.size()) + 16);
    z.next_in = (Bytef *)data.data();
    z.avail_in = (uInt)data.size();
    z.next_out = out.data();
    z.avail_out = (uInt)out.size();
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    // An empty result means failure, since even empty data packs to a few bytes.
    return rc == Z_STREAM_END ? out : Bytes();
}

bool zlib_inflate(const Bytes &stream, Bytes *data)
{
    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -15) != Z_OK)
        return false;
    data->clear();
    uint8_t buf[65536];
    z.next_in = (Bytef *)stream.data();
    z.avail_in = (uInt)stream.size();
    int rc;
    // A stream that is cut short ends the loop with Z_BUF_ERROR and gives false, with data holding
    // what was decoded until then. Bytes after the final block are not looked at.
    do {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        data->insert(data->end(), buf, buf + (sizeof buf - z.avail_out));
    } while (rc == Z_OK);
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

// Lets zlib find the block boundaries and reads each block's header bits from the stream itself.
// The decoded bytes are thrown away; only their count matters. A damaged or cut stream gives the
// blocks closed before the fault.
std::vector<BlockInfo> list_blocks(const Bytes &stream)
{
    std::vector<BlockInfo> blocks;
    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -15) != Z_OK)
        return blocks;
    static uint8_t buf[1 << 16];
    z.next_in = (Bytef *)stream.data();
    z.avail_in = (uInt)stream.size();
    size_t start_bit = 0, start_out = 0;
    // Bit 0 is the final flag and bits 1 and 2 the type, so a value of 5 is a final block of type
    // 2.
    auto header_bits = [&](size_t bit) {
        int v = 0;
        for (int i = 0; i < 3; i++, bit++)
            v |= ((stream[bit / 8] >> (bit % 8)) & 1) << i;
        return v;
    };
    auto close_block = [&](size_t end_out) {
        int h = header_bits(start_bit);
        blocks.push_back(BlockInfo{h >> 1, (h & 1) != 0, end_out - start_out});
        start_out = end_out;
    };
    for (;;) {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        int rc = inflate(&z, Z_BLOCK);
        if (rc == Z_STREAM_END) {
            close_block(z.total_out);
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            break;
        // With input left, Z_BUF_ERROR is no end: the next round offers an empty buffer again.
        if (rc == Z_BUF_ERROR && z.avail_in == 0)
            break;
        // The low bits of data_type count the unread bits of the last byte taken. After 10 bytes
        // with 3 bits unread, the next header starts at bit 77, which is bit 5 of byte 9.
        size_t bit = z.total_in * 8 - (size_t)(z.data_type & 7);
        // 128 marks a stop at a block boundary and 64 the last block, which is closed at
        // Z_STREAM_END instead. The comparison with start_bit keeps a stop at a block's own start
        // from adding an empty block.
        if ((z.data_type & 128) && bit != start_bit && z.total_out >= start_out &&
            !(z.data_type & 64)) {
            close_block(z.total_out);
            start_bit = bit;
        }
    }
    inflateEnd(&z);
    return blocks;
}

// ---- Packing ----

namespace {
struct PackRecorder {
    const Bytes *input;
    size_t position;
    bool ended;
    const PackOptions *options;
    Packed *packed;
};

int32_t pack_read(void *user, uint8_t *buffer, int32_t count)
{
    PackRecorder *r = (PackRecorder *)user;
    const PackOptions &o = *r->options;
    r->packed->read_calls++;
    // The end is reported once at end_at; a packer that reads on after it gets the remaining
    // input, which then shows in its stream. Until then reads are cut at end_at, so the position
    // meets it exactly.
    if (!r->ended && r->position >= o.end_at) {
        r->ended = true;
        return 0;
    }
    size_t end = r->ended ? r->input->size() : std::min(r->input->size(), o.end_at);
    size_t n = std::min(end - r->position, (size_t)std::min(count, o.read_piece));
    if (n == 0)
        return 0;
    memcpy(buffer, r->input->data() + r->position, n);
    r->position += n;
    return (int32_t)n + o.read_excess;
}

int32_t pack_write(void *user, const uint8_t *buffer, int32_t count)
{
    PackRecorder *r = (PackRecorder *)user;
    Packed *p = r->packed;
    if ((int32_t)p->write_sizes.size() == r->options->fail_write_at) {
        // The failed call is counted too, so the index moves on and only this one call fails. Its
        // bytes are dropped.
        p->write_sizes.push_back(count);
        return 0;
    }
    p->write_sizes.push_back(count);
    p->stream.insert(p->stream.end(), buffer, buffer + count);
    return count;
}
}  // namespace

Packed pack(const Bytes &data, const PackOptions &options)
{
    Packed p;
    PackRecorder r = {&data, 0, false, &options, &p};
    p.result = (options.best ? pack_stream_best : pack_stream)(&r, pack_read, pack_write);
    return p;
}

// ---- Data ----

Bytes text_data(size_t size)
{
    static const char *words[] = {"the ", "window ", "asks ", "for ", "a ", "nickname ",
                                  "and ", "installs ", "client ", "shortcut ", "chat\n",
                                  "drive ", "deflate ", "stream ", "block ", "7,"};
    Bytes out;
    uint32_t x = 12345;
    while (out.size() < size) {
        x = x * 1103515245u + 12345u;
        // The upper bits choose the word because the low bits of such a generator repeat after
        // short periods. The fixed start makes a shorter text the beginning of every longer one.
        const char *w = words[(x >> 16) % 16];
        out.insert(out.end(), w, w + strlen(w));
    }
    out.resize(size);
    return out;
}

Bytes random_data(size_t size, uint32_t seed)
{
    Bytes out(size);
    uint32_t x = seed;
    for (size_t i = 0; i < size; i++) {
        // A seed of 0 stays 0 through these steps and gives only zero bytes.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = (uint8_t)(x >> 24);
    }
    return out;
}

// The content changes with each build of the test program, so no fixed packed size can be
// expected. An empty result for a size above 0 means that the program's file could not be found or
// read.
Bytes executable_data(size_t size)
{
    char path[4096];
#ifdef _WIN32
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // A return equal to the buffer size means that the path was cut off.
    if (n == 0 || n >= sizeof path)
        return Bytes();
#else
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return Bytes();
    // readlink writes no terminator, hence the byte kept free above.
    path[n] = 0;
#endif
    Bytes data;
    if (!read_file(path, &data))
        return Bytes();
    // Repeat the file when it is shorter than asked, so every size can be had.
    Bytes out;
    // The test for empty data prevents an endless loop; resize would then fill the result with
    // zeros.
    while (out.size() < size && !data.empty())
        out.insert(out.end(), data.begin(), data.end());
    out.resize(size);
    return out;
}

Bytes structured_data(size_t size)
{
    // 16-byte records: a counter, a few flags, a short name from a small set; now and
    // then a run of random bytes between them.
    static const char *names[] = {"open", "close", "read", "write", "seek", "stat", "mmap", "exit"};
    Bytes out;
    uint32_t x = 7;
    for (uint32_t i = 0; out.size() < size; i++) {
        x = x * 1664525u + 1013904223u;
        // Bytes 0 and 1 hold the counter, byte 4 two random bits, and the name starts at byte 8,
        // where its 5 letters at most fit. The others, apart from byte 5, stay zero.
        uint8_t record[16] = {(uint8_t)i, (uint8_t)(i >> 8), 0, 0, (uint8_t)((x >> 28) & 3), 0x10};
        const char *name = names[(x >> 20) & 7];
        memcpy(record + 8, name, strlen(name));
        out.insert(out.end(), record, record + 16);
        // About one record in seven is followed by 0 to 39 random bytes, which shift later records
        // off the 16-byte grid.
        if ((x >> 16) % 7 == 0) {
            Bytes noise = random_data((x >> 8) % 40, x);
            out.insert(out.end(), noise.begin(), noise.end());
        }
    }
    out.resize(size);
    return out;
}

Bytes concat(const Bytes &a, const Bytes &b)
{
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}
