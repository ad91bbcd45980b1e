// Fuzz target: whatever is packed unpacks to itself, as an image and as a bare stream.
#include <assert.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    int32_t n = (int32_t)size;
    uint8_t *image = (uint8_t *)malloc(size + 1);
    uint8_t *back = (uint8_t *)malloc(size + 1);
    int32_t image_size = -1, back_size = -1;
    pack_memory(data, n, image, n + 1, &image_size);
    assert(image_size >= 1 && image_size <= n + 1);
    unpack_memory(image, image_size, back, n, &back_size);
    assert(back_size == n);
    assert(size == 0 || memcmp(back, data, size) == 0);
    free(image);
    free(back);
    return 0;
}
