// Runs a codec engine over scripted callbacks and records everything it did that its
// caller can see: the result, every read and write call in order, and the remainder.
// Two engines behave alike when their records are equal.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "codec.h"

typedef int (*unpack_engine)(void *user, read_callback read, write_callback write,
                             UnpackRemainder *remainder);
typedef int (*pack_engine)(void *user, read_callback read, write_callback write);

// How the callbacks behave. Calls are counted from 0, reads and writes apart.
struct CallbackScript {
    // Most bytes one read hands out; with read_pieces set, call k hands out at most
    // read_pieces[k % size] bytes (0 there means: report the end of input once).
    int32_t read_piece = CODEC_CHUNK;
    std::vector<int32_t> read_pieces;
    int32_t read_fail_at = -1;      // this read returns read_fail_result
    int32_t read_fail_result = -1;
    int32_t read_excess_at = -1;    // this read claims one byte more than it was asked for
    int32_t write_short_at = -1;    // this write takes one byte less than it is given
    int32_t write_fail_at = -1;     // this write returns -1
    int32_t write_excess_at = -1;   // this write claims one byte more than it took
};

struct CallRecord {
    char kind;        // 'r' or 'w'
    int32_t request;  // count asked for (read) or given (write)
    int32_t result;
    uint32_t crc;     // CRC-32 of the bytes handed out (read) or given (write)
    bool operator==(const CallRecord &o) const
    {
        return kind == o.kind && request == o.request && result == o.result && crc == o.crc;
    }
};

struct EngineRecord {
    int result = 0;
    std::vector<CallRecord> calls;
    int32_t remainder_count = -99;  // -99: the remainder record was not written
    uint32_t remainder_crc = 0;
    uint64_t output_bytes = 0;      // bytes the write callback took, in all
    bool operator==(const EngineRecord &o) const
    {
        return result == o.result && calls == o.calls && remainder_count == o.remainder_count &&
               remainder_crc == o.remainder_crc && output_bytes == o.output_bytes;
    }
};

EngineRecord run_unpack_engine(unpack_engine engine, const uint8_t *input, size_t size,
                               const CallbackScript &script, bool with_remainder);
EngineRecord run_pack_engine(pack_engine engine, const uint8_t *input, size_t size,
                             const CallbackScript &script);

// Where two records first differ, in words, or "" when they are equal.
std::string record_difference(const EngineRecord &a, const EngineRecord &b);
