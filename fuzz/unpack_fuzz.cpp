// Fuzz target: the decoder on arbitrary input, through a read callback that hands the
// bytes out in small pieces and a write callback that checks the chunk contract.
#include <assert.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "codec.h"

namespace {
struct Run {
    const uint8_t *data;
    size_t size, position;
    int32_t piece;
    bool final_write_seen;
};

int32_t fuzz_read(void *user, uint8_t *buffer, int32_t count)
{
    Run *r = (Run *)user;
    size_t n = r->size - r->position;
    if (n > (size_t)count)
        n = (size_t)count;
    if (n > (size_t)r->piece)
        n = (size_t)r->piece;
    if (n > 0)
        memcpy(buffer, r->data + r->position, n);
    r->position += n;
    return (int32_t)n;
}

int32_t fuzz_write(void *user, const uint8_t *, int32_t count)
{
    Run *r = (Run *)user;
    // Whole chunks while decoding, then one last call of 0 to 32,768 bytes.
    assert(!r->final_write_seen);
    assert(count >= 0 && count <= CODEC_CHUNK);
    if (count < CODEC_CHUNK)
        r->final_write_seen = true;
    return count;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses how many bytes each read hands out.
    Run r = {data + 1, size - 1, 0, (int32_t)(data[0] % 64) + 1, false};
    static UnpackRemainder remainder;
    int result = unpack_stream(&r, fuzz_read, fuzz_write, &remainder);
    assert(result <= 0 && result >= CODEC_ERR_DISTANCE);
    if (result == 0)
        assert(remainder.count >= 0 && remainder.count <= CODEC_CHUNK);
    return 0;
}
