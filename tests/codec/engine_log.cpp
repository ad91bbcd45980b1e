// Scripted callbacks that record each call of an engine.
#include "engine_log.h"

#include <stdio.h>
#include <string.h>

#include "crc32.h"

namespace {

// State of one engine run, passed to both callbacks as their user pointer. Reads and writes are
// counted separately from 0, so a script's read index 2 means the third read however many writes
// came between.
struct Session {
    const uint8_t *input;
    size_t size, position;
    const CallbackScript *script;
    EngineRecord *record;
    int32_t reads, writes;
};

int32_t scripted_read(void *user, uint8_t *buffer, int32_t count)
{
    Session *s = (Session *)user;
    const CallbackScript &o = *s->script;
    int32_t call = s->reads++;
    CallRecord c = {'r', count, 0, 0};
    // A failing read is logged too, but leaves the buffer and the input position untouched, so a
    // later read would get the same bytes.
    if (call == o.read_fail_at) {
        c.result = o.read_fail_result;
        s->record->calls.push_back(c);
        return c.result;
    }
    int32_t piece = o.read_piece;
    // The pieces repeat in a cycle: with {7, 1, 4096, 3}, read 5 takes entry 5 % 4 = 1, so at most
    // 1 byte. A piece of 0 reports an end of input early, and the next read carries on from the
    // same position.
    if (!o.read_pieces.empty())
        piece = o.read_pieces[(size_t)call % o.read_pieces.size()];
    size_t n = s->size - s->position;
    if (n > (size_t)count)
        n = (size_t)count;
    if (n > (size_t)piece)
        n = (size_t)piece;
    // Empty input may come with a null pointer, which memcpy must not be given even for 0 bytes.
    if (n > 0)
        memcpy(buffer, s->input + s->position, n);
    // Must run before the position moves, as it covers the bytes just handed out.
    c.crc = crc32_update(0, s->input + s->position, n);
    s->position += n;
    // Claiming more than was asked for breaks the contract; the engines must refuse it.
    c.result = call == o.read_excess_at ? count + 1 : (int32_t)n;
    s->record->calls.push_back(c);
    return c.result;
}

int32_t scripted_write(void *user, const uint8_t *buffer, int32_t count)
{
    Session *s = (Session *)user;
    const CallbackScript &o = *s->script;
    int32_t call = s->writes++;
    // The checksum covers the whole buffer offered, even when the script then takes less, so
    // differing bytes show up in refused writes as well.
    CallRecord c = {'w', count, count, count > 0 ? crc32_update(0, buffer, (size_t)count) : 0};
    if (call == o.write_fail_at)
        c.result = -1;
    else if (call == o.write_short_at)
        c.result = count - 1;
    else if (call == o.write_excess_at)
        c.result = count + 1;
    // Counts what was taken, capped at what was offered: for 100 bytes, a short write adds 99, an
    // excess one 100, a failed one nothing.
    if (c.result > 0)
        s->record->output_bytes += (uint64_t)(c.result < count ? c.result : count);
    s->record->calls.push_back(c);
    return c.result;
}

}  // namespace

EngineRecord run_unpack_engine(unpack_engine engine, const uint8_t *input, size_t size,
                               const CallbackScript &script, bool with_remainder)
{
    EngineRecord record;
    Session s = {input, size, 0, &script, &record, 0, 0};
    static UnpackRemainder remainder;  // 32 KiB: kept off the stack
    // The buffer is shared by successive runs, so the count is reset to a marker that still shows
    // afterwards if the engine wrote no remainder.
    remainder.count = -99;
    record.result = engine(&s, scripted_read, scripted_write, with_remainder ? &remainder : nullptr);
    if (with_remainder) {
        record.remainder_count = remainder.count;
        // Checksum only a count that fits the chunk size; other counts are still recorded and
        // compared.
        if (remainder.count > 0 && remainder.count <= CODEC_CHUNK)
            record.remainder_crc = crc32_update(0, remainder.data, (size_t)remainder.count);
    }
    return record;
}

EngineRecord run_pack_engine(pack_engine engine, const uint8_t *input, size_t size,
                             const CallbackScript &script)
{
    EngineRecord record;
    Session s = {input, size, 0, &script, &record, 0, 0};
    record.result = engine(&s, scripted_read, scripted_write);
    return record;
}

static std::string describe(const CallRecord &c)
{
    char text[96];
    snprintf(text, sizeof text, "%s(%d) -> %d, crc %08x", c.kind == 'r' ? "read" : "write",
             (int)c.request, (int)c.result, (unsigned)c.crc);
    return text;
}

// Calls are compared first, so the message names the earliest point where the runs part. An empty
// string means no difference.
std::string record_difference(const EngineRecord &a, const EngineRecord &b)
{
    char text[160];
    size_t n = a.calls.size() < b.calls.size() ? a.calls.size() : b.calls.size();
    for (size_t i = 0; i < n; i++) {
        if (!(a.calls[i] == b.calls[i]))
            return "call " + std::to_string(i) + ": " + describe(a.calls[i]) + " against " +
                   describe(b.calls[i]);
    }
    if (a.calls.size() != b.calls.size()) {
        // With 5 and 7 calls, n is 5: the second makes 2 more, and calls[5] is the first of them.
        const EngineRecord &longer = a.calls.size() > b.calls.size() ? a : b;
        return std::string(&longer == &a ? "first" : "second") + " makes " +
               std::to_string(longer.calls.size() - n) + " more calls, from " +
               describe(longer.calls[n]);
    }
    if (a.result != b.result) {
        snprintf(text, sizeof text, "result %d against %d", a.result, b.result);
        return text;
    }
    if (a.remainder_count != b.remainder_count || a.remainder_crc != b.remainder_crc) {
        snprintf(text, sizeof text, "remainder %d bytes (crc %08x) against %d (crc %08x)",
                 (int)a.remainder_count, (unsigned)a.remainder_crc, (int)b.remainder_count,
                 (unsigned)b.remainder_crc);
        return text;
    }
    if (a.output_bytes != b.output_bytes)
        return "output length differs";
    return "";
}
