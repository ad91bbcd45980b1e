// Small 32-bit Windows programs made for the carrier and pack tests.
#include "test_program.h"

#include <string.h>

#include <gtest/gtest.h>

void put16(Bytes &b, size_t at, uint32_t v)
{
    b[at] = (uint8_t)v;
    b[at + 1] = (uint8_t)(v >> 8);
}

void put32(Bytes &b, size_t at, uint32_t v)
{
    put16(b, at, v & 0xffff);
    put16(b, at + 2, v >> 16);
}

uint32_t get32(const Bytes &b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

Bytes stub_program(uint16_t characteristics, bool marked, int seed)
{
    Bytes b(HEADERS + 0x400, 0);
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 0x3c, PE);
    memcpy(&b[PE], "PE\0\0", 4);
    put16(b, PE + 4, 0x14c);
    put16(b, SECTION_COUNT, 2);
    put16(b, PE + 20, 224);
    put16(b, PE + 22, characteristics);
    put16(b, OPTIONAL, 0x10b);
    put32(b, OPTIONAL + 32, 0x1000);
    put32(b, OPTIONAL + 36, 0x200);
    put32(b, IMAGE_SIZE, 0x3000);
    put32(b, OPTIONAL + 60, HEADERS);
    put32(b, OPTIONAL + 92, 16);
    const char *names[] = {".text", ".data"};
    for (uint32_t i = 0; i < 2; i++) {
        size_t h = TABLE + 40 * i;
        memcpy(&b[h], names[i], strlen(names[i]));
        put32(b, h + 8, 0x180);                 // virtual size
        put32(b, h + 12, 0x1000 * (i + 1));     // virtual address
        put32(b, h + 16, 0x200);                // raw size
        put32(b, h + 20, HEADERS + 0x200 * i);  // raw pointer
        for (uint32_t k = 0; k < 0x180; k++)
            b[HEADERS + 0x200 * i + k] = (uint8_t)(k * 7 + i + seed);
    }
    if (marked)
        memcpy(&b[HEADERS + 0x200 + 0x40], SETUP_MARK, sizeof SETUP_MARK - 1);
    uint32_t length = 0;
    make_stub_form(b.data(), (uint32_t)b.size(), &length);  // puts the checksum in
    return b;
}

Bytes setup_program(const Bytes &stub, const CarriedClient &client)
{
    uint32_t length = 0;
    EXPECT_EQ(setup_length(stub.data(), (uint32_t)stub.size(), carried_payload(&client), &length),
              CARRIER_OK);
    Bytes out(length);
    EXPECT_EQ(attach_client(stub.data(), (uint32_t)stub.size(), &client, out.data(), length,
                            &length), CARRIER_OK);
    out.resize(length);
    return out;
}

Bytes signed_copy(const Bytes &file)
{
    Bytes out = file;
    put32(out, SECURITY, (uint32_t)out.size());
    put32(out, SECURITY + 4, 24);
    out.resize(out.size() + 24, 0xab);
    return out;
}
