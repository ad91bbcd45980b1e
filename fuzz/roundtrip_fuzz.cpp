// Fuzz target: whatever is packed unpacks to itself, as an image and as a bare stream,
// in both modes of the compressor; zlib's decoder reads the best mode's stream too.
#include <assert.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "exact_block.h"
#include "image.h"

typedef void (*pack_memory_fn)(const uint8_t *, int32_t, uint8_t *, int32_t, int32_t *);

static void round_trip(pack_memory_fn pack, const uint8_t *data, int32_t n, uint8_t *image,
                       uint8_t *back, bool with_zlib)
{
    int32_t image_size = -1, back_size = -1;
    pack(data, n, image, n + 1, &image_size);
    assert(image_size >= 1 && image_size <= n + 1);
    unpack_memory(image, image_size, back, n, &back_size);
    assert(back_size == n);
    assert(n == 0 || memcmp(back, data, (size_t)n) == 0);
    if (with_zlib && image[0] == IMAGE_PACKED) {
        z_stream z;
        memset(&z, 0, sizeof z);
        assert(inflateInit2(&z, -15) == Z_OK);
        z.next_in = image + 1;
        z.avail_in = (uInt)(image_size - 1);
        // Room for the data alone: a stream that goes on past it cannot reach its end.
        z.next_out = back;
        z.avail_out = (uInt)n;
        assert(inflate(&z, Z_FINISH) == Z_STREAM_END);
        assert(z.total_out == (uLong)n && (n == 0 || memcmp(back, data, (size_t)n) == 0));
        inflateEnd(&z);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    int32_t n = (int32_t)size;
    // Each exactly the capacity it is given, so that the sanitizer sees a write past it.
    uint8_t *image = exact_block(size + 1);
    uint8_t *back = exact_block(size);
    round_trip(pack_memory, data, n, image, back, false);
    round_trip(pack_memory_best, data, n, image, back, true);
    free_exact_block(image, size + 1);
    free_exact_block(back, size);
    return 0;
}
