// The carried client's file format on small programs made here: a client attached to a
// stub is found in the file and in the mapped image, the stub comes back byte for byte
// (signed or not), and damaged or hostile files give their result without a read
// outside the bytes (the sanitizer tree checks that).
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>

#include "carrier.h"
#include "image.h"
#include "test_files.h"
#include "test_program.h"

namespace {

// A stored image of some data, as pack_memory would keep data that does not pack.
Bytes stored_image(size_t n)
{
    Bytes image(n + 1);
    image[0] = 0;
    for (size_t i = 1; i <= n; i++)
        image[i] = (uint8_t)(i * 13);
    return image;
}

// The setup program made of the stub and the stored image, with a made-up checksum of
// the client (nothing here unpacks it).
Bytes attach(const Bytes &stub, const Bytes &image)
{
    CarriedClient client = {};
    client.image = image.data();
    client.image_length = (int32_t)image.size();
    client.unpacked_length = (int32_t)image.size() - 1;
    client.crc32 = 0x12345678u;
    return setup_program(stub, client);
}

// The image as the loader maps it: the headers, then each section at its address.
Bytes mapped(const Bytes &file)
{
    Bytes image(get32(file, IMAGE_SIZE), 0);
    memcpy(image.data(), file.data(), HEADERS);
    uint32_t count = file[SECTION_COUNT] | file[SECTION_COUNT + 1] << 8;
    for (uint32_t i = 0; i < count; i++) {
        size_t h = TABLE + 40 * i;
        uint32_t size = get32(file, h + 16) < get32(file, h + 8) ? get32(file, h + 16)
                                                                 : get32(file, h + 8);
        memcpy(&image[get32(file, h + 12)], &file[get32(file, h + 20)], size);
    }
    return image;
}

Bytes stub_form(Bytes file, int expected = CARRIER_OK)
{
    uint32_t length = 0;
    EXPECT_EQ(make_stub_form(file.data(), (uint32_t)file.size(), &length), expected);
    file.resize(expected == CARRIER_OK ? length : 0);
    return file;
}

int find(const Bytes &file, CarrierView view = CARRIER_FILE)
{
    CarriedClient client;
    return find_carried_client(file.data(), (uint32_t)file.size(), view, &client);
}

// The file read as the installation reads it: its first 4 KiB for the headers, then a
// head of the length they give, each in a block of its own length (the sanitizer tree
// catches a read past it). The readers must give what they give on the whole file: the
// same result, the same client (but for the image, not at hand), the same stub form.
// Only a damaged record is left to find_client_in_head.
void expect_head_agrees(const Bytes &file, const char *what)
{
    Bytes whole = file;
    CarriedClient expected, client;
    uint32_t stub_length = 0, head_stub_length = 0, needed = 0;
    int found = find_carried_client(whole.data(), (uint32_t)whole.size(), CARRIER_FILE, &expected);
    int stub = make_stub_form(whole.data(), (uint32_t)whole.size(), &stub_length);
    Bytes headers(file.begin(), file.begin() + std::min<size_t>(file.size(), 4096));
    int result = carrier_head_needed(headers.data(), (uint32_t)headers.size(),
                                     (uint32_t)file.size(), &needed);
    EXPECT_EQ(result, found == CARRIER_ERR_RECORD ? CARRIER_OK : found) << what;
    if (result != CARRIER_OK)
        return;
    ASSERT_LE(needed, file.size()) << what;
    Bytes head(file.begin(), file.begin() + needed);
    EXPECT_EQ(find_client_in_head(head.data(), needed, (uint32_t)file.size(), &client), found)
        << what;
    EXPECT_EQ(make_stub_form_in_head(head.data(), needed, (uint32_t)file.size(),
                                     &head_stub_length), stub) << what;
    if (found == CARRIER_OK) {
        // The image is at hand only when it is its header byte alone.
        EXPECT_EQ(client.image, expected.image_length == 1 ? head.data() + needed - 1 : nullptr)
            << what;
        EXPECT_EQ(client.image_offset, (uint32_t)(expected.image - whole.data())) << what;
        EXPECT_EQ(client.image_length, expected.image_length) << what;
        EXPECT_EQ(client.unpacked_length, expected.unpacked_length) << what;
        EXPECT_EQ(client.crc32, expected.crc32) << what;
        // The head ends with the image's header byte.
        EXPECT_EQ(needed, client.image_offset + 1) << what;
    }
    if (stub == CARRIER_OK) {
        EXPECT_EQ(head_stub_length, stub_length) << what;
        EXPECT_EQ(memcmp(head.data(), whole.data(), std::min(head_stub_length, stub_length)), 0)
            << what;
    }
    // A shorter head reads as a file cut short: never a client.
    for (uint32_t n : {needed - 1, needed / 2, (uint32_t)64}) {
        Bytes cut(file.begin(), file.begin() + n);
        EXPECT_NE(find_client_in_head(cut.data(), n, (uint32_t)file.size(), &client), CARRIER_OK)
            << what << " cut at " << n;
    }
}

}  // namespace

TEST(Carrier, TheClientIsFoundInTheFileAndInTheMappedImage)
{
    Bytes stub = stub_program(), image = stored_image(3000);
    Bytes setup = attach(stub, image);
    // The client's data on the next page boundary, 20 + 3001 bytes padded to 0x200.
    ASSERT_LT(stub.size(), 0x1000u);
    EXPECT_EQ(setup.size(), 0x1000u + 0xc00);
    EXPECT_EQ(get32(setup, IMAGE_SIZE), 0x4000u);
    EXPECT_NE(get32(setup, CHECKSUM), get32(stub, CHECKSUM));
    for (CarrierView view : {CARRIER_FILE, CARRIER_MAPPED}) {
        Bytes bytes = view == CARRIER_FILE ? setup : mapped(setup);
        CarriedClient client;
        ASSERT_EQ(find_carried_client(bytes.data(), (uint32_t)bytes.size(), view, &client),
                  CARRIER_OK);
        EXPECT_EQ(client.image_length, (int32_t)image.size());
        EXPECT_EQ(client.unpacked_length, 3000);
        EXPECT_EQ(client.crc32, 0x12345678u);
        EXPECT_EQ(memcmp(client.image, image.data(), image.size()), 0);
    }
    EXPECT_EQ(find(stub), CARRIER_ERR_NO_CLIENT);
    EXPECT_EQ(find(mapped(stub), CARRIER_MAPPED), CARRIER_ERR_NO_CLIENT);
    expect_head_agrees(setup, "a setup program");
    expect_head_agrees(signed_copy(setup), "a signed setup program");
    expect_head_agrees(stub, "a stub");
}

// The stub form undoes the attachment and a signature exactly, and leaves a stub as it
// is; a setup program made from a signed stub or from another setup program is the one
// made from the plain stub.
TEST(Carrier, TheStubComesBackByteForByte)
{
    Bytes stub = stub_program(), image = stored_image(100);
    Bytes setup = attach(stub, image);
    EXPECT_TRUE(stub_form(stub) == stub);
    EXPECT_TRUE(stub_form(setup) == stub);
    EXPECT_TRUE(stub_form(signed_copy(stub)) == stub);
    EXPECT_TRUE(stub_form(signed_copy(setup)) == stub);
    EXPECT_TRUE(attach(stub_form(attach(stub, stored_image(5000))), image) == setup);
    // A stub with data after its sections (a symbol table, say) has its client on the
    // file alignment after that data, and comes back with it.
    Bytes trailing = stub;
    trailing.resize(stub.size() + 0x200, 0x5a);
    trailing = stub_form(trailing);  // with its checksum
    Bytes with_trailing = attach(trailing, image);
    EXPECT_EQ(get32(with_trailing, TABLE + 80 + 20), trailing.size());
    EXPECT_TRUE(stub_form(with_trailing) == trailing);
    CarriedClient client;
    ASSERT_EQ(find_carried_client(signed_copy(setup).data(), (uint32_t)setup.size() + 24,
                                  CARRIER_FILE, &client), CARRIER_OK);
    EXPECT_EQ(client.image_length, (int32_t)image.size());
    // A setup program must be made from the stub form.
    uint32_t length = 0;
    EXPECT_EQ(setup_length(setup.data(), (uint32_t)setup.size(), 10, &length), CARRIER_ERR_LAYOUT);
    Bytes signed_stub = signed_copy(stub);
    EXPECT_EQ(setup_length(signed_stub.data(), (uint32_t)signed_stub.size(), 10, &length),
              CARRIER_ERR_LAYOUT);
}

// Every field the readers follow, spoiled one at a time.
TEST(Carrier, DamagedProgramsGiveTheirResult)
{
    const Bytes setup = attach(stub_program(), stored_image(100));
    const size_t client = TABLE + 80, record = setup.size() - 0x200;
    struct Case {
        const char *what;
        size_t at;
        uint32_t value;
        int result;
    } cases[] = {
        {"no MZ", 0, 'M' | 'X' << 8, CARRIER_ERR_NOT_PROGRAM},
        {"PE offset past the end", 0x3c, 0xfffffff0u, CARRIER_ERR_NOT_PROGRAM},
        {"64-bit machine", PE + 4, 0x8664, CARRIER_ERR_NOT_PROGRAM},
        {"optional header past the end", PE + 20, 0xffff, CARRIER_ERR_NOT_PROGRAM},
        {"PE32+ magic", OPTIONAL, 0x20b, CARRIER_ERR_NOT_PROGRAM},
        {"odd file alignment", OPTIONAL + 36, 0x300, CARRIER_ERR_NOT_PROGRAM},
        {"headers past the end", OPTIONAL + 60, 0x100000, CARRIER_ERR_NOT_PROGRAM},
        {"section table past the headers", SECTION_COUNT, 40, CARRIER_ERR_NOT_PROGRAM},
        {"signature past the end", SECURITY + 4, 0x10000, CARRIER_ERR_LAYOUT},
        {"signature not at the end", SECURITY, 0x500, CARRIER_ERR_LAYOUT},
        {"client data past the end", client + 16, 0x400, CARRIER_ERR_LAYOUT},
        {"client data at a huge offset", client + 20, 0xfffffe00u, CARRIER_ERR_LAYOUT},
        {"a section after the client", TABLE + 20, 0x1000, CARRIER_ERR_LAYOUT},
        {"symbols after the client", PE + 12, 0x1100, CARRIER_ERR_LAYOUT},
        {"magic", record, 0, CARRIER_ERR_RECORD},
        {"record longer than its section", client + 8, 10, CARRIER_ERR_RECORD},
        {"image longer than the record", record + 8, 102, CARRIER_ERR_RECORD},
        {"empty image", record + 8, 0, CARRIER_ERR_RECORD},
        {"stored image of another length", record + 12, 99, CARRIER_ERR_RECORD},
        {"client of 2 GiB or more", record + 12, 0x80000000u, CARRIER_ERR_RECORD},
    };
    for (const Case &c : cases) {
        Bytes file = setup;
        if (c.value > 0xffff || c.at == SECURITY || c.at == SECURITY + 4 || c.at % 4 == 0)
            put32(file, c.at, c.value);
        else
            put16(file, c.at, c.value);
        if (c.at == SECURITY + 4)
            put32(file, SECURITY, (uint32_t)file.size() - 0x200);
        EXPECT_EQ(find(file), c.result) << c.what;
        expect_head_agrees(file, c.what);
        uint32_t length = 0;
        if (c.result != CARRIER_ERR_RECORD) {
            EXPECT_EQ(make_stub_form(file.data(), (uint32_t)file.size(), &length), c.result)
                << c.what;
        }
    }
    Bytes file = setup;
    memcpy(&file[TABLE + 40], ".client", 8);  // a second client section before the last
    EXPECT_EQ(find(file), CARRIER_ERR_LAYOUT);
}

// The record bounds its image: the section's virtual size is the record's length, and
// the image length field may take it up to its last byte but not one byte further,
// though the file's padding holds more. The stored client's length goes with the image
// length, so that only the bound decides. A row gives the record's length and the image
// length beside the 101 bytes that attach wrote.
TEST(Carrier, TheImageLiesWithinItsRecord)
{
    const Bytes setup = attach(stub_program(), stored_image(100));
    const size_t client = TABLE + 80, record = setup.size() - 0x200;
    const uint32_t fitting = CARRIER_RECORD_HEADER + 101;
    struct Case {
        const char *what;
        uint32_t record_length, image_length;
        int result;
    } cases[] = {
        {"the image exactly filling its record", fitting, 101, CARRIER_OK},
        {"the image one byte past its record", fitting, 102, CARRIER_ERR_RECORD},
        {"the image one byte past a shorter record", fitting - 1, 101, CARRIER_ERR_RECORD},
        {"the image exactly filling a longer record", fitting + 1, 102, CARRIER_OK},
        // What follows the image is a kept signature or nothing.
        {"a byte after the image", fitting + 1, 101, CARRIER_ERR_RECORD},
        {"a kept signature cut short", fitting + 8, 101, CARRIER_ERR_RECORD},
    };
    for (const Case &c : cases) {
        Bytes file = setup;
        put32(file, client + 8, c.record_length);
        put32(file, record + CARRIER_IMAGE_LENGTH, c.image_length);
        put32(file, record + CARRIER_UNPACKED_LENGTH, c.image_length - 1);
        CarriedClient found;
        EXPECT_EQ(find_carried_client(file.data(), (uint32_t)file.size(), CARRIER_FILE, &found),
                  c.result) << c.what;
        if (c.result == CARRIER_OK) {
            EXPECT_EQ(found.image_length, (int32_t)c.image_length) << c.what;
        }
    }
}

// A setup program made from a signed stub keeps the stub's signature after the image,
// and the stub form with it is the signed stub byte for byte. One made again from that
// setup program, signed in turn, keeps the stub's, not its own.
TEST(Carrier, TheSignatureOfASignedStubIsKept)
{
    const Bytes stub = stub_program(), signed_stub = signed_copy(stub);
    StubSignature none;
    ASSERT_EQ(find_stub_signature(stub.data(), (uint32_t)stub.size(), &none), CARRIER_OK);
    EXPECT_EQ(none.table, nullptr);
    StubSignature signature;
    ASSERT_EQ(find_stub_signature(signed_stub.data(), (uint32_t)signed_stub.size(), &signature),
              CARRIER_OK);
    ASSERT_EQ(signature.table, signed_stub.data() + stub.size());
    EXPECT_EQ(signature.length, 24u);
    EXPECT_EQ(signature.checksum, get32(stub, CHECKSUM));

    const Bytes image = stored_image(100);
    CarriedClient client = {};
    client.image = image.data();
    client.image_length = (int32_t)image.size();
    client.unpacked_length = 100;
    client.crc32 = 0x12345678u;
    client.signature = signature;
    const Bytes setup = setup_program(stub, client);
    for (const Bytes &program : {setup, signed_copy(setup)}) {
        CarriedClient found;
        ASSERT_EQ(find_carried_client(program.data(), (uint32_t)program.size(), CARRIER_FILE,
                                      &found), CARRIER_OK);
        EXPECT_EQ(found.image_length, (int32_t)image.size());
        StubSignature kept;
        ASSERT_EQ(find_stub_signature(program.data(), (uint32_t)program.size(), &kept), CARRIER_OK);
        ASSERT_EQ(kept.length, 24u);
        EXPECT_EQ(kept.checksum, signature.checksum);
        EXPECT_EQ(memcmp(kept.table, signature.table, 24), 0);
        // The uninstaller that an installation from it writes.
        Bytes form = stub_form(program);
        Bytes uninstaller(signed_stub_length((uint32_t)form.size(), &kept));
        ASSERT_EQ(sign_stub_form(form.data(), (uint32_t)form.size(), &kept, uninstaller.data()),
                  CARRIER_OK);
        EXPECT_TRUE(uninstaller == signed_stub);
    }
    // Without a signature, the stub form as it is.
    Bytes plain(signed_stub_length((uint32_t)stub.size(), &none));
    ASSERT_EQ(sign_stub_form(stub.data(), (uint32_t)stub.size(), &none, plain.data()), CARRIER_OK);
    EXPECT_TRUE(plain == stub);
}

// An empty client is a stored image of one byte. A packed image recorded as empty, with
// the CRC-32 of no bytes, is refused: unpacking it gives no bytes whatever it holds, and
// the installation would take that for the client.
TEST(Carrier, AnEmptyClientIsStored)
{
    EXPECT_EQ(find(attach(stub_program(), stored_image(0))), CARRIER_OK);
    expect_head_agrees(attach(stub_program(), stored_image(0)), "an empty client");
    Bytes file = attach(stub_program(), stored_image(100));
    const size_t record = file.size() - 0x200;
    file[record + CARRIER_RECORD_HEADER] = IMAGE_PACKED;
    EXPECT_EQ(find(file), CARRIER_OK);
    put32(file, record + CARRIER_UNPACKED_LENGTH, 0);
    put32(file, record + CARRIER_CRC, 0);
    EXPECT_EQ(find(file), CARRIER_ERR_RECORD);
}

// Every prefix of a setup program, and every byte of its headers inverted: whatever the
// answer, no read strays outside the bytes given.
TEST(Carrier, CutAndSpoiledFilesAreReadWithinTheirBytes)
{
    const Bytes setup = attach(stub_program(), stored_image(100));
    for (size_t n = 0; n < setup.size(); n += 7) {
        Bytes cut(setup.begin(), setup.begin() + n);
        EXPECT_NE(find(cut), CARRIER_OK) << n;
        Bytes copy = cut;
        uint32_t length = 0;
        make_stub_form(copy.data(), (uint32_t)copy.size(), &length);
        EXPECT_LE(length, n);
    }
    const Bytes image = mapped(setup);
    for (size_t i = 0; i < HEADERS; i++) {
        Bytes file = setup, spoiled_image = image;
        file[i] ^= 0xff;
        spoiled_image[i] ^= 0xff;
        find(file);
        find(spoiled_image, CARRIER_MAPPED);
        uint32_t length = 0;
        make_stub_form(file.data(), (uint32_t)file.size(), &length);
        EXPECT_LE(length, file.size());
    }
}

// A stub whose sections or symbols do not all lie in it, before the place where the
// client's data would go, is refused: the setup program made of it could never find its
// client. Each case sets one or two fields of the stub.
TEST(Carrier, AStubWithSectionsOutsideItIsRefused)
{
    struct Case {
        const char *what;
        size_t at[2];
        uint32_t value[2];
    } cases[] = {
        {"data past the end", {TABLE + 16, 0}, {0x10000, 0}},
        {"data at a huge offset", {TABLE + 20, 0}, {0xfffffe00u, 0}},
        {"an empty section placed past the end", {TABLE + 56, TABLE + 60}, {0, 0x1000}},
        {"symbols past the end", {PE + 12, 0}, {0x900, 0}},
    };
    for (const Case &c : cases) {
        Bytes stub = stub_program();
        for (int i = 0; i < 2; i++)
            if (c.at[i])
                put32(stub, c.at[i], c.value[i]);
        uint32_t length = 0;
        EXPECT_EQ(setup_length(stub.data(), (uint32_t)stub.size(), 10, &length),
                  CARRIER_ERR_LAYOUT) << c.what;
    }
}

TEST(Carrier, AStubWithoutRoomForOneMoreSectionIsRefused)
{
    Bytes stub = stub_program();
    stub[TABLE + 80] = 1;  // something in the place of the next section header
    uint32_t length = 0;
    EXPECT_EQ(setup_length(stub.data(), (uint32_t)stub.size(), 10, &length), CARRIER_ERR_NO_ROOM);
    stub = stub_program();
    put32(stub, TABLE + 20, TABLE + 100);  // a section's data right after the table
    EXPECT_EQ(setup_length(stub.data(), (uint32_t)stub.size(), 10, &length), CARRIER_ERR_NO_ROOM);
}
