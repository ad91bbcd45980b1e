// Fuzz target: a setup program or a stub of any content, as the installation and `pack
// --setup` read them, in a heap block of exactly its length. Checked: each reader gives
// one of its results, each with its line of text; a client found lies inside its record
// (the last section, as long as its virtual size says, read here from the headers) and
// is unpacked as the installation does it, taken only when a decode that tells its
// faults finds it whole with the recorded CRC; a stub form carries no client and stays
// as it is when made again; a client attached to it is found with its record and its
// image and is taken; each kind of damage to that setup program gives its one result;
// taking the client off gives a stub again, which comes back byte for byte through one
// more attaching and taking off. The readers given the file's first bytes alone, as many
// as its headers say, agree with the whole file on every program read here.
#include <assert.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "carrier.h"
#include "crc32.h"
#include "exact_block.h"
#include "image.h"

namespace {

// Clients are unpacked only up to this length, so that a record cannot ask for more
// memory than the fuzzer allows.
const int32_t UNPACK_MAX = 1 << 22;

// The places in a 32-bit Windows program's headers that the checks read, each from the
// start of the structure it belongs to.
enum {
    PE_OFFSET = 0x3c,        // in the DOS header: where the PE signature is
    SECTION_COUNT = 6,       // from the PE signature on
    OPTIONAL_SIZE = 20,
    OPTIONAL_HEADER = 24,
    HEADERS_SIZE = 60,       // in the optional header
    DIRECTORY_COUNT = 92,
    SECURITY_ENTRY = 96 + 4 * 8,  // the certificate table's offset and size
    SECTION_HEADER = 40,
    VIRTUAL_SIZE = 8,        // in a section header
    VIRTUAL_ADDRESS = 12,
    RAW_SIZE = 16,
    RAW_POINTER = 20,
};

uint32_t get16(const uint8_t *p) { return p[0] | (uint32_t)p[1] << 8; }
uint32_t get32(const uint8_t *p) { return get16(p) | get16(p + 2) << 16; }

void put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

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

// Where the client's record is, found here from the headers as carrier.h lays it out
// rather than by the code under test: in the last section, which bears the client's
// name, at its raw pointer in a file or at its virtual address in a mapped image, and
// no longer than the section's virtual size (nor, in a file, than its raw size).
struct Record {
    uint64_t start, length;
};

bool locate_record(const uint8_t *p, uint32_t size, CarrierView view, Record *r)
{
    if (size < PE_OFFSET + 4)
        return false;
    uint64_t pe = get32(p + PE_OFFSET);
    if (pe + OPTIONAL_HEADER > size)
        return false;
    uint32_t count = get16(p + pe + SECTION_COUNT);
    uint64_t last = pe + OPTIONAL_HEADER + get16(p + pe + OPTIONAL_SIZE) +
                    ((uint64_t)count - 1) * SECTION_HEADER;
    if (count == 0 || last + SECTION_HEADER > size)
        return false;
    const uint8_t *h = p + last;
    uint32_t virtual_size = get32(h + VIRTUAL_SIZE), raw_size = get32(h + RAW_SIZE);
    r->start = get32(h + (view == CARRIER_FILE ? RAW_POINTER : VIRTUAL_ADDRESS));
    r->length = view == CARRIER_FILE && raw_size < virtual_size ? raw_size : virtual_size;
    return memcmp(h, CARRIER_SECTION, sizeof CARRIER_SECTION) == 0;  // NUL-padded to 8
}

// The client found is its record's: the image right after the record's fields, all of
// it inside the record, and the lengths and CRC those of the fields.
void check_within_record(const uint8_t *program, uint32_t size, CarrierView view,
                         const CarriedClient &client)
{
    Record r;
    assert(locate_record(program, size, view, &r));
    assert(r.start + r.length <= size);
    const uint8_t *record = program + r.start;
    assert(memcmp(record, CARRIER_MAGIC, CARRIER_MAGIC_SIZE) == 0);
    assert(client.image == record + CARRIER_RECORD_HEADER);
    assert(CARRIER_RECORD_HEADER + (uint64_t)client.image_length <= r.length);
    assert(get32(record + CARRIER_IMAGE_LENGTH) == (uint32_t)client.image_length);
    assert(get32(record + CARRIER_UNPACKED_LENGTH) == (uint32_t)client.unpacked_length);
    assert(get32(record + CARRIER_CRC) == client.crc32);
}

// What the installation does with a client found: it unpacks the image into a block of
// exactly the recorded length and takes the client only when the image filled it and
// the bytes have the recorded CRC-32. Returns whether it was taken. Checked against a
// decode that tells its faults, into one byte more: where that finds the image whole at
// the recorded length, the installation's bytes are the same and taken by their CRC
// alone; where it does not (a fault, or more or fewer bytes), the client is refused.
bool client_taken(const CarriedClient &client)
{
    size_t n = (size_t)client.unpacked_length;
    uint8_t *out = exact_block(n);
    int32_t produced = -1;
    unpack_memory(client.image, client.image_length, out, client.unpacked_length, &produced);
    assert(produced >= 0 && produced <= client.unpacked_length);
    bool taken = produced == client.unpacked_length && crc32_update(0, out, n) == client.crc32;

    uint8_t *whole = exact_block(n + 1);
    int32_t decoded = -1;
    int result = unpack_image(client.image, client.image_length, whole,
                              client.unpacked_length + 1, &decoded);
    if (result == CODEC_OK && decoded == client.unpacked_length) {
        assert(produced == decoded && memcmp(out, whole, n) == 0);
        assert(taken == (crc32_update(0, whole, n) == client.crc32));
    } else {
        assert(!taken);
    }
    free_exact_block(whole, n + 1);
    free_exact_block(out, n);
    return taken;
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
    check_within_record(program, length, view, client);
    if (client.unpacked_length <= UNPACK_MAX)
        client_taken(client);
}

// The file read as the installation reads it, from its first bytes alone: the headers,
// then a head of the length they give, each in a block of exactly its
// length. The readers give what they give on the whole file: the same result (but a
// damaged record, which only the record's reader sees, and damaged fields of a kept
// signature, which the head does not hold), the same client with its image not at
// hand, the same stub form; and a shorter head never gives a client.
void check_head(const uint8_t *data, uint32_t length)
{
    uint8_t *whole = heap_copy(data, length);
    CarriedClient expected, client;
    uint32_t stub_length = 0, head_stub_length = 0, needed = 0;
    int found = find_carried_client(whole, length, CARRIER_FILE, &expected);
    int stub = make_stub_form(whole, length, &stub_length);
    // The headers come from the loader's image, which holds all of them, whatever
    // their size: here the file's bytes stand for it.
    uint32_t n = length;
    uint8_t *headers = heap_copy(data, n);
    int result = carrier_head_needed(headers, n, length, &needed);
    free_exact_block(headers, n);
    check_text(result);
    assert(result == (found == CARRIER_ERR_RECORD ? CARRIER_OK : found));
    if (result == CARRIER_OK) {
        assert(needed <= length);
        uint8_t *head = heap_copy(data, needed);
        int in_head = find_client_in_head(head, needed, length, &client);
        // The fields of a kept signature, after the image, are read where they are at
        // hand: the whole file's reader refuses damaged ones, the installation reads
        // them from the file (read_kept_signature) before it goes on.
        StubSignature kept;
        bool kept_damaged = found == CARRIER_ERR_RECORD && in_head == CARRIER_OK &&
                            client.kept_length > 0 &&
                            read_kept_signature(whole + client.image_offset + client.image_length,
                                                client.kept_length, &kept) != CARRIER_OK;
        assert(in_head == found || kept_damaged);
        assert(make_stub_form_in_head(head, needed, length, &head_stub_length) == stub);
        if (found == CARRIER_OK) {
            // At hand only when the image is its header byte alone (an empty client).
            assert(client.image == (client.image_length == 1 ? head + client.image_offset
                                                             : nullptr) &&
                   client.image_offset == (uint32_t)(expected.image - whole) &&
                   needed == client.image_offset + 1 &&
                   client.image_length == expected.image_length &&
                   client.unpacked_length == expected.unpacked_length &&
                   client.crc32 == expected.crc32);
        }
        if (stub == CARRIER_OK)
            assert(head_stub_length == stub_length && memcmp(head, whole, stub_length) == 0);
        free_exact_block(head, needed);
        uint32_t shorter = needed - 1 - data[0] % needed;
        uint8_t *cut = heap_copy(data, shorter);
        assert(find_client_in_head(cut, shorter, length, &client) != CARRIER_OK);
        free_exact_block(cut, shorter);
    }
    free_exact_block(whole, length);
}

// ---- Damage to a setup program made here, each kind with its one result ----

// The places of a setup program made by attach_client that the kinds of damage spoil.
struct Places {
    uint32_t headers_size;
    uint32_t first_section;  // the first section header
    uint32_t client_section; // the client's, the last
    uint32_t security;       // the certificate table's entry, 0 when the headers have none
    uint32_t sections;
    uint32_t record;
    uint32_t image_length, unpacked_length, crc;
};

Places places_of(const std::vector<uint8_t> &setup)
{
    const uint8_t *p = setup.data();
    uint32_t pe = get32(p + PE_OFFSET), optional = pe + OPTIONAL_HEADER;
    uint32_t optional_size = get16(p + pe + OPTIONAL_SIZE);
    Places at;
    at.headers_size = get32(p + optional + HEADERS_SIZE);
    at.sections = get16(p + pe + SECTION_COUNT);
    at.first_section = optional + optional_size;
    at.client_section = at.first_section + (at.sections - 1) * SECTION_HEADER;
    at.security = get32(p + optional + DIRECTORY_COUNT) > 4 && optional_size >= SECURITY_ENTRY + 8
                      ? optional + SECURITY_ENTRY
                      : 0;
    at.record = get32(p + at.client_section + RAW_POINTER);
    at.image_length = get32(p + at.record + CARRIER_IMAGE_LENGTH);
    at.unpacked_length = get32(p + at.record + CARRIER_UNPACKED_LENGTH);
    at.crc = get32(p + at.record + CARRIER_CRC);
    return at;
}

// What a damaged program must give: the reader's result, and for a client still found,
// whether the installation takes it.
enum Verdict { REFUSED, EITHER };

struct Damage {
    const char *what;
    int result;
    Verdict verdict;
};

enum {
    CUT_IN_HEADERS,
    CUT_IN_CLIENT,
    BYTES_AFTER,
    MAGIC,
    EMPTY_IMAGE,
    IMAGE_PAST_RECORD,
    RECORD_SHORT,
    CLIENT_TOO_LARGE,
    OTHER_LENGTH,
    EMPTY_CLIENT,
    CRC,
    DATA,
    SECOND_CLIENT,
    SIGNATURE_OUT_OF_PLACE,
    DAMAGES
};

// Spoils file, a copy of a setup program whose client is stored or packed, in the way
// `kind` says; k varies where and by how much. Returns what the damage must give, or a
// null `what` where the kind does not apply to this program.
Damage spoil(int kind, std::vector<uint8_t> &file, const Places &at, bool stored, uint8_t k)
{
    uint8_t *p = file.data();
    const uint32_t total = (uint32_t)file.size();
    uint8_t *record = p + at.record, *section = p + at.client_section;
    switch (kind) {
    case CUT_IN_HEADERS:  // the headers read past the bytes
        file.resize((uint64_t)at.headers_size * k / 256);
        return {"cut inside the headers", CARRIER_ERR_NOT_PROGRAM, REFUSED};
    case CUT_IN_CLIENT:  // the client's section past the end of the file
        file.resize(at.headers_size + (uint64_t)(total - at.headers_size) * k / 256);
        return {"cut after the headers", CARRIER_ERR_LAYOUT, REFUSED};
    case BYTES_AFTER:  // the client's section no longer the last data
        file.resize(total + 1 + k % 16, k);
        return {"bytes after the client", CARRIER_ERR_LAYOUT, REFUSED};
    case MAGIC:
        record[k % CARRIER_MAGIC_SIZE] ^= (uint8_t)(1 + (k >> 3));
        return {"magic", CARRIER_ERR_RECORD, REFUSED};
    case EMPTY_IMAGE:
        put32(record + CARRIER_IMAGE_LENGTH, 0);
        return {"empty image", CARRIER_ERR_RECORD, REFUSED};
    case IMAGE_PAST_RECORD: {
        // The record as attach_client made it, exactly the fields and the image; a
        // stored client's length goes along, so that only the record's end refuses.
        uint32_t longer = at.image_length + 1 + k;
        put32(record + CARRIER_IMAGE_LENGTH, longer);
        if (stored)
            put32(record + CARRIER_UNPACKED_LENGTH, longer - 1);
        return {"image past its record", CARRIER_ERR_RECORD, REFUSED};
    }
    case RECORD_SHORT: {
        uint32_t exact = CARRIER_RECORD_HEADER + at.image_length;
        put32(section + VIRTUAL_SIZE, exact - 1 - k % exact);
        return {"record shorter than its fields and image", CARRIER_ERR_RECORD, REFUSED};
    }
    case CLIENT_TOO_LARGE:
        put32(record + CARRIER_UNPACKED_LENGTH, 0x80000000u + ((uint32_t)k << 23));
        return {"client of 2 GiB or more", CARRIER_ERR_RECORD, REFUSED};
    case OTHER_LENGTH: {
        // Longer, or shorter but never empty: an image that cannot be unpacked gives
        // no bytes, which an empty client would be taken for.
        uint32_t n = at.unpacked_length, other = n + 1 + (k >> 1);
        if (!(k & 1) && n > 1)
            other = 1 + (k >> 1) % (n - 1);
        put32(record + CARRIER_UNPACKED_LENGTH, other);
        if (stored)
            return {"stored client of another length", CARRIER_ERR_RECORD, REFUSED};
        return {"packed client of another length", CARRIER_OK, REFUSED};
    }
    case EMPTY_CLIENT:
        // With the CRC-32 of no bytes: an image that cannot be unpacked gives no bytes,
        // so only the record can refuse it.
        if (at.unpacked_length == 0)
            return {nullptr, 0, EITHER};
        put32(record + CARRIER_UNPACKED_LENGTH, 0);
        put32(record + CARRIER_CRC, 0);
        return {"client recorded as empty", CARRIER_ERR_RECORD, REFUSED};
    case CRC:
        put32(record + CARRIER_CRC, at.crc ^ 1u << (k % 32));
        return {"CRC", CARRIER_OK, REFUSED};
    case DATA: {
        // A CRC-32 tells every change of one byte; a stream may decode to the same
        // bytes all the same (a change in the bits after its end), or fail.
        if (at.image_length < 2)
            return {nullptr, 0, EITHER};
        uint8_t *image = record + CARRIER_RECORD_HEADER;
        image[1 + (uint32_t)k * 257 % (at.image_length - 1)] ^= (uint8_t)(1 << (k % 8));
        if (stored)
            return {"stored data", CARRIER_OK, REFUSED};
        return {"packed stream", CARRIER_OK, EITHER};
    }
    case SECOND_CLIENT:  // a section of the client's name before the last
        if (at.sections < 2)
            return {nullptr, 0, EITHER};
        memcpy(p + at.first_section, CARRIER_SECTION, sizeof CARRIER_SECTION);
        return {"second client section", CARRIER_ERR_LAYOUT, REFUSED};
    case SIGNATURE_OUT_OF_PLACE:
        // A signature over the client's last bytes, or one that runs past the end.
        if (!at.security)
            return {nullptr, 0, EITHER};
        put32(p + at.security, total - 8);
        put32(p + at.security + 4, k & 1 ? 8 : 9 + k);
        return {"signature out of place", CARRIER_ERR_LAYOUT, REFUSED};
    }
    return {nullptr, 0, EITHER};
}

// Every kind of damage to the setup program, each read in a block of exactly the
// damaged program's length.
void check_damage(const std::vector<uint8_t> &setup, bool stored, uint8_t k)
{
    const Places at = places_of(setup);
    for (int kind = 0; kind < DAMAGES; kind++) {
        std::vector<uint8_t> file = setup;
        Damage d = spoil(kind, file, at, stored, k);
        if (!d.what)
            continue;
        check_head(file.data(), (uint32_t)file.size());
        uint8_t *program = heap_copy(file.data(), file.size());
        CarriedClient client;
        int result = find_carried_client(program, (uint32_t)file.size(), CARRIER_FILE, &client);
        bool taken = false;
        if (result == CARRIER_OK) {
            check_within_record(program, (uint32_t)file.size(), CARRIER_FILE, client);
            taken = client_taken(client);
        }
        if (result != d.result || (d.verdict == REFUSED && taken)) {
            fprintf(stderr, "damaged %s (k %d): result %d, %s; expected %d%s\n", d.what, k,
                    result, taken ? "taken" : "refused", d.result,
                    d.verdict == REFUSED ? ", refused" : "");
            abort();
        }
        free_exact_block(program, file.size());
    }
}

// A client of n bytes taken from the input, stored or, when it packs, packed as
// pack_memory makes it; in a block of exactly the image's length.
uint8_t *client_image(const uint8_t *data, size_t n, bool pack, int32_t *image_length)
{
    uint8_t *made = exact_block(n + 1);
    if (pack) {
        pack_memory(data, (int32_t)n, made, (int32_t)n + 1, image_length);
        assert(*image_length >= 1 && *image_length <= (int32_t)n + 1);
    } else {
        made[0] = IMAGE_STORED;
        memcpy(made + 1, data, n);
        *image_length = (int32_t)n + 1;
    }
    uint8_t *image = heap_copy(made, (size_t)*image_length);
    free_exact_block(made, n + 1);
    return image;
}

void check_attached(const uint8_t *stub, uint32_t stub_length, const uint8_t *data,
                    size_t size)
{
    // The input's first bytes as the client, packed where the input's length says; its
    // last byte varies the damage.
    size_t n = size % 97;
    int32_t image_length = 0;
    uint8_t *image = client_image(data, n, size / 97 % 2 == 1, &image_length);
    CarriedClient client = {};
    client.image = image;
    client.image_length = image_length;
    client.unpacked_length = (int32_t)n;
    client.crc32 = crc32_update(0, data, n);
    uint32_t total = 0;
    int result = setup_length(stub, stub_length, carried_payload(&client), &total);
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
        check_within_record(setup, total, CARRIER_FILE, found);
        assert(client_taken(found));
        check_head(setup, total);
        check_damage(std::vector<uint8_t>(setup, setup + total), image[0] == IMAGE_STORED,
                     data[size - 1]);

        // Taking the client off gives a stub that carries nothing: the stub itself, or
        // padded to the file alignment where it was not aligned, or without the zeros
        // that followed its sections where the client starts on the page after them
        // (such zeros and the padding before the client are the same bytes). Attaching
        // the client to that and taking it off again gives the same stub once more.
        uint8_t *again = heap_copy(setup, total);
        uint32_t back = 0;
        assert(make_stub_form(again, total, &back) == CARRIER_OK);
        assert(back <= total);
        for (uint32_t i = back; i < stub_length; i++)
            assert(stub[i] == 0);
        uint32_t total_again = 0;
        assert(setup_length(again, back, carried_payload(&client), &total_again) == CARRIER_OK);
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
    free_exact_block(image, (size_t)image_length);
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
    check_head(data, (uint32_t)size);
    check_stub_form(data, size);
    return 0;
}
