// Fuzz target: a setup program or a stub of any content, as the installation and `pack
// --setup` read them, in a heap block of exactly its length. Checked: each reader gives
// one of its results, each with its line of text; a client found lies inside the bytes
// and unpacks within its recorded length; a stub form carries no client and stays as it
// is when made again; a client attached to it is found with its record and its image;
// taking it off gives a stub again, which comes back byte for byte through one more
// attaching and taking off.
#include <assert.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "carrier.h"
#include "exact_block.h"
#include "image.h"

namespace {

// Clients are unpacked only up to this length, so that a record cannot ask for more
// memory than the fuzzer allows.
const int32_t UNPACK_MAX = 1 << 22;

// The bytes in a block of exactly their length (released with free_exact_block).
uint8_t *heap_copy(const uint8_t *data, size_t size)
{
    uint8_t *copy = exact_block(size);
    if (size > 0)
        memcpy(copy, data, size);
    return copy;
}

void check_text(int result)
{
    const char *text = carrier_result_text(result);
    assert(text && text[0] && strcmp(text, "unknown result") != 0);
}

void check_found(const uint8_t *program, uint32_t length, CarrierView view)
{
    CarriedClient client;
    int result = find_carried_client(program, length, view, &client);
    check_text(result);
    assert(result == CARRIER_OK || result == CARRIER_ERR_NOT_PROGRAM ||
           result == CARRIER_ERR_LAYOUT || result == CARRIER_ERR_NO_CLIENT ||
           result == CARRIER_ERR_RECORD);
    if (result != CARRIER_OK)
        return;
    assert(client.image >= program && client.image_length >= 1);
    assert((uint64_t)(client.image - program) + (uint64_t)client.image_length <= length);
    assert(client.unpacked_length >= 0);
    // What the installation does next: unpack into exactly the length recorded, a
    // block that the sanitizer guards at that length.
    if (client.unpacked_length <= UNPACK_MAX) {
        size_t n = (size_t)client.unpacked_length;
        uint8_t *out = exact_block(n);
        int32_t produced = -1;
        unpack_memory(client.image, client.image_length, out, client.unpacked_length,
                      &produced);
        assert(produced >= 0 && produced <= client.unpacked_length);
        free_exact_block(out, n);
    }
}

// A stored image of n bytes taken from the input, as pack_memory keeps data that does
// not pack.
uint8_t *stored_image(const uint8_t *data, size_t n)
{
    uint8_t *image = (uint8_t *)malloc(n + 1);
    image[0] = 0;
    memcpy(image + 1, data, n);
    return image;
}

void check_attached(const uint8_t *stub, uint32_t stub_length, const uint8_t *data,
                    size_t size)
{
    size_t n = size % 97;
    uint8_t *image = stored_image(data, n);
    CarriedClient client = {image, (int32_t)n + 1, (int32_t)n, 0x5eed1234u};
    uint32_t total = 0;
    int result = setup_length(stub, stub_length, client.image_length, &total);
    check_text(result);
    if (result == CARRIER_OK) {
        assert(total > stub_length);
        uint8_t *setup = (uint8_t *)malloc(total);
        uint32_t written = 0;
        assert(attach_client(stub, stub_length, &client, setup, total, &written) == CARRIER_OK);
        assert(written == total);
        assert(memcmp(setup, stub, 2) == 0);

        CarriedClient found;
        assert(find_carried_client(setup, total, CARRIER_FILE, &found) == CARRIER_OK);
        assert(found.image_length == client.image_length &&
               found.unpacked_length == client.unpacked_length && found.crc32 == client.crc32);
        assert(memcmp(found.image, image, (size_t)client.image_length) == 0);

        // Taking the client off gives a stub that carries nothing: the stub itself, or
        // padded to the file alignment where it was not aligned. Attaching the client
        // to that and taking it off again gives the same stub once more.
        uint8_t *again = heap_copy(setup, total);
        uint32_t back = 0;
        assert(make_stub_form(again, total, &back) == CARRIER_OK);
        assert(back >= stub_length && back <= total);
        uint32_t total_again = 0;
        assert(setup_length(again, back, client.image_length, &total_again) == CARRIER_OK);
        uint8_t *setup_again = (uint8_t *)malloc(total_again);
        assert(attach_client(again, back, &client, setup_again, total_again, &written) ==
               CARRIER_OK);
        uint32_t back_again = 0;
        assert(make_stub_form(setup_again, total_again, &back_again) == CARRIER_OK);
        assert(back_again == back && memcmp(setup_again, again, back) == 0);
        free(setup_again);
        free_exact_block(again, total);
        free(setup);
    }
    free(image);
}

void check_stub_form(const uint8_t *data, size_t size)
{
    uint8_t *p = heap_copy(data, size);
    uint32_t length = (uint32_t)size, stub_length = 0;
    int result = make_stub_form(p, length, &stub_length);
    check_text(result);
    if (result == CARRIER_OK) {
        assert(stub_length <= length);
        // The stub alone, in a block of exactly its length.
        uint8_t *stub = heap_copy(p, stub_length);
        CarriedClient client;
        assert(find_carried_client(stub, stub_length, CARRIER_FILE, &client) ==
               CARRIER_ERR_NO_CLIENT);
        uint32_t again = 0;
        assert(make_stub_form(stub, stub_length, &again) == CARRIER_OK);
        assert(again == stub_length && memcmp(stub, p, stub_length) == 0);
        check_attached(stub, stub_length, data, size);
        free_exact_block(stub, stub_length);
    }
    free_exact_block(p, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    uint8_t *program = heap_copy(data, size);
    check_found(program, (uint32_t)size, CARRIER_FILE);
    check_found(program, (uint32_t)size, CARRIER_MAPPED);
    free_exact_block(program, size);
    check_stub_form(data, size);
    return 0;
}
