// Fuzz target: the codec's decoder and compressor against the reference engines kept
// in the tests, on arbitrary input through scripted callbacks. Any difference in the
// result, the callback calls or the remainder stops the run with both records.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "engine_log.h"
#include "exact_block.h"
#include "image.h"
#include "reference/reference_pack.h"
#include "reference/reference_unpack.h"

// Byte 0 chooses the direction (bit 0: pack) and the callbacks (bits 1-3 reads, bits
// 4-6 writes); byte 1 is the call at which a scripted fault comes; the rest is the
// stream to decode or the data to pack. With bit 7 set, a stream is decoded in memory
// instead, by unpack_image and unpack_memory against the reference behind the memory
// adapters, with byte 1 choosing the capacity.
static CallbackScript script_from(uint8_t how, uint8_t call)
{
    CallbackScript s;
    switch ((how >> 1) & 7) {
    case 0: break;
    case 1: s.read_pieces = {1}; break;
    case 2: s.read_pieces = {7, 3, 4096, 1}; break;
    case 3: s.read_pieces = {32768, 0, 100}; break;  // an early end of input
    case 4: s.read_pieces = {(int32_t)call + 1}; break;
    case 5: s.read_fail_at = call % 8; break;
    case 6: s.read_excess_at = call % 8; break;
    default: s.read_pieces = {(int32_t)call * 97 + 1, 32768}; break;
    }
    switch ((how >> 4) & 7) {
    case 1: s.write_short_at = call % 8; break;
    case 2: s.write_fail_at = call % 8; break;
    case 3: s.write_excess_at = call % 8; break;
    default: break;
    }
    return s;
}

static void fail(const char *what, long ours, long ref)
{
    fprintf(stderr, "unpack in memory: codec and reference differ: %s %ld against %ld\n", what, ours,
            ref);
    abort();
}

// Capacities from byte 1: none, a few bytes, around a chunk, or plenty.
static int32_t capacity_from(uint8_t c)
{
    switch (c & 3) {
    case 0: return c >> 2;
    case 1: return CODEC_CHUNK - 32 + (c >> 2);
    case 2: return (int32_t)(c >> 2) * 4099;
    default: return 1 << 20;
    }
}

static void unpack_in_memory(const uint8_t *stream, size_t n, int32_t capacity)
{
    static uint8_t image[(1 << 18) + 1];
    image[0] = IMAGE_PACKED;
    memcpy(image + 1, stream, n);
    // Exactly as large as the capacity, so that the sanitizer sees any write past it.
    uint8_t *ref_out = exact_block((size_t)capacity);
    uint8_t *our_out = exact_block((size_t)capacity);
    uint8_t *memory_out = exact_block((size_t)capacity);
    MemoryTransfer t = {image, (int32_t)n + 1, 1, ref_out, capacity, 0};
    int ref = reference::unpack_stream(&t, memory_read, memory_write, nullptr);
    int32_t ref_size = ref == 0 ? t.destination_position : 0;
    int32_t our_size = -1, memory_size = -1;
    int result = unpack_image(image, (int32_t)n + 1, our_out, capacity, &our_size);
    unpack_memory(image, (int32_t)n + 1, memory_out, capacity, &memory_size);
    if (result != ref)
        fail("result", result, ref);
    if (our_size != ref_size || memory_size != ref_size)
        fail("out size", our_size != ref_size ? our_size : memory_size, ref_size);
    if (ref_size > 0 && (memcmp(our_out, ref_out, (size_t)ref_size) != 0 ||
                         memcmp(memory_out, ref_out, (size_t)ref_size) != 0))
        fail("data of size", ref_size, ref_size);
    free_exact_block(ref_out, (size_t)capacity);
    free_exact_block(our_out, (size_t)capacity);
    free_exact_block(memory_out, (size_t)capacity);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > (1 << 18))
        return 0;
    if ((data[0] & 0x81) == 0x80) {
        unpack_in_memory(data + 2, size - 2, capacity_from(data[1]));
        return 0;
    }
    CallbackScript script = script_from(data[0], data[1]);
    const uint8_t *payload = data + 2;
    size_t n = size - 2;
    EngineRecord ours, ref;
    if (data[0] & 1) {
        ours = run_pack_engine(pack_stream, payload, n, script);
        ref = run_pack_engine(reference::pack_stream, payload, n, script);
    } else {
        ours = run_unpack_engine(unpack_stream, payload, n, script, true);
        ref = run_unpack_engine(reference::unpack_stream, payload, n, script, true);
    }
    std::string difference = record_difference(ours, ref);
    if (!difference.empty()) {
        fprintf(stderr, "%s: codec and reference differ: %s\n", data[0] & 1 ? "pack" : "unpack",
                difference.c_str());
        abort();
    }
    return 0;
}
