// Fuzz target: the codec's decoder and compressor against the reference engines kept
// in the tests, on arbitrary input through scripted callbacks. Any difference in the
// result, the callback calls or the remainder stops the run with both records.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "engine_log.h"
#include "reference/reference_pack.h"
#include "reference/reference_unpack.h"

// Byte 0 chooses the direction (bit 0: pack) and the callbacks (bits 1-3 reads, bits
// 4-6 writes); byte 1 is the call at which a scripted fault comes; the rest is the
// stream to decode or the data to pack.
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > (1 << 18))
        return 0;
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
