// Helpers for the codec tests: hand-made bit streams, callback recorders, zlib as the
// reference peer and deterministic test data.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "codec.h"
#include "test_files.h"

// Writes a DEFLATE bit stream by hand: header fields and extra bits least significant
// bit first, Huffman codes most significant bit first.
struct BitSink {
    Bytes bytes;
    int used = 8;  // bits used in the last byte
};
void put_bits(BitSink *sink, uint32_t value, int count);
void put_code(BitSink *sink, uint32_t code, int length);
void put_aligned_bytes(BitSink *sink, const Bytes &data);

// Canonical codes for a list of code lengths, as a compressor would assign them.
std::vector<uint32_t> canonical_codes(const std::vector<int> &lengths);

// A code built from lengths, for writing symbols.
struct Code {
    std::vector<int> lengths;
    std::vector<uint32_t> codes;
};
Code make_code(const std::vector<int> &lengths);
void put_symbol(BitSink *sink, const Code &code, int symbol);
Code fixed_literal_code();  // all 288 symbols, 286 and 287 included
Code fixed_distance_code(); // all 32 symbols, 30 and 31 included

// A block header (final bit and type), a whole stored block, a fixed block's header,
// and a match of length and distance with the symbol of the largest base that fits
// each (so 258 is symbol 285).
void put_block_header(BitSink *sink, bool final, int type);
void put_stored(BitSink *sink, bool final, const Bytes &data);
void begin_fixed(BitSink *sink, bool final);
void put_match(BitSink *sink, const Code &literals, const Code &distances, int length,
               int distance);

// One step of a dynamic header's code-length sequence: a code-length symbol 0 to 18 and
// the value of its repeat bits.
struct LengthStep {
    int symbol;
    int extra;
};
// Writes a dynamic block header with the code-length code of dynamic_length_code(). With steps empty, the lengths are sent one symbol each.
void put_dynamic_header(BitSink *sink, bool final, const std::vector<int> &literal_lengths,
                        const std::vector<int> &distance_lengths,
                        const std::vector<LengthStep> &steps = {});
Code dynamic_length_code();

// What one unpack_stream call did.
struct Decoded {
    int result = 0;
    Bytes output;
    std::vector<int32_t> write_sizes;
    int32_t remainder_count = -1;  // -1: no remainder record written
    Bytes remainder;
};
struct DecodeOptions {
    int32_t read_piece = CODEC_CHUNK;  // most bytes handed out per read call
    int32_t read_excess = 0;           // claim this many bytes more than asked
    int32_t read_fail_after = -1;      // fail (-5) once this many bytes were handed out
    int32_t write_short_at = -1;       // take one byte less on this write call (0-based)
    bool with_remainder = false;
};
Decoded decode(const Bytes &stream, const DecodeOptions &options = DecodeOptions());

// zlib raw DEFLATE (windowBits -15) as the reference encoder.
Bytes zlib_deflate(const Bytes &data, int level, int strategy);

// zlib's inflate on a raw stream; false when zlib refuses it or it does not end.
bool zlib_inflate(const Bytes &stream, Bytes *data);

// The blocks of a raw stream, found with zlib's inflate: type, final bit and the
// number of bytes each produces.
struct BlockInfo {
    int type;
    bool final;
    size_t output;
    bool operator==(const BlockInfo &o) const
    {
        return type == o.type && final == o.final && output == o.output;
    }
};
std::vector<BlockInfo> list_blocks(const Bytes &stream);

// pack_stream over a byte vector, with the write calls recorded.
struct Packed {
    int result = 0;
    Bytes stream;
    std::vector<int32_t> write_sizes;
    int32_t read_calls = 0;
};
struct PackOptions {
    int32_t read_piece = CODEC_CHUNK;  // most bytes handed out per read call
    int32_t read_excess = 0;           // claim this many bytes more than asked
    int32_t fail_write_at = -1;        // take nothing on this write call (0-based)
    size_t end_at = SIZE_MAX;          // report the end of input at this offset once
    bool best = false;                 // pack_stream_best in place of pack_stream
};
Packed pack(const Bytes &data, const PackOptions &options = PackOptions());

// Test data.
Bytes text_data(size_t size);
Bytes random_data(size_t size, uint32_t seed);
Bytes executable_data(size_t size);  // bytes of this test program's own file
Bytes structured_data(size_t size);  // table-like records with some noise, the same everywhere
Bytes concat(const Bytes &a, const Bytes &b);
