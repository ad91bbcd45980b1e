// The client unpacked from an image in a file into its partial file, checked on the way:
// packed and stored images come out whole, and every kind of damage, whether it shows
// at once, half-way through or only by the CRC-32 at the end, is refused with the
// partial file gone. The log tells how much had been written, which shows where the
// damage was found.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <string>

#include "atomic_file.h"
#include "crc32.h"
#include "image.h"
#include "install_helpers.h"
#include "test_files.h"
#include "unpack_client.h"

namespace {

// Lines of numbers that vary enough that the packed stream runs through many blocks,
// and repeat enough that it is much shorter than the data.
Bytes client_data(size_t n)
{
    Bytes data;
    for (uint32_t i = 0; data.size() < n; i++) {
        char line[32];
        int k = snprintf(line, sizeof line, "%u:%u\n", i % 977, i * 7919 % 1013);
        data.insert(data.end(), line, line + k);
    }
    data.resize(n);
    return data;
}

Bytes packed_image(const Bytes &data)
{
    Bytes image(data.size() + 1);
    int32_t n = 0;
    pack_memory(data.data(), (int32_t)data.size(), image.data(), (int32_t)image.size(), &n);
    image.resize((size_t)n);
    return image;
}

Bytes stored_image(const Bytes &data)
{
    Bytes image(1, IMAGE_STORED);
    image.insert(image.end(), data.begin(), data.end());
    return image;
}

// What one unpacking did: its result, the client placed (when it succeeded), whether a
// partial file stayed, and the bytes written that the log reports after a failure.
struct Unpacked {
    int result;
    Bytes placed;
    bool partial_left;
    long written;
};

// Unpacks the image, which the file holds from its offset on (the bytes before it are
// not the image's), as recorded by client; file_image is what the file holds there.
Unpacked unpack(const Bytes &file_image, CarriedClient client)
{
    Unpacked u = {0, {}, false, -1};
    const std::string source = scratch_path("image"), target = scratch_path("client");
    const Bytes before = {'M', 'Z', 1, 2, 3};
    Bytes contents = before;
    contents.insert(contents.end(), file_image.begin(), file_image.end());
    EXPECT_TRUE(write_file(source, contents));
    HANDLE h = CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    SetFilePointer(h, (LONG)before.size(), nullptr, FILE_BEGIN);
    partial_file f;
    EXPECT_EQ(partial_create(&f, target.c_str()), FILE_DONE);
    open_test_log();
    u.result = unpack_client(client, h, &f);
    std::string log = log_text();
    close_test_log();
    CloseHandle(h);
    if (u.result == UNPACK_DONE && partial_place(&f, PLACE_REPLACING) == FILE_DONE)
        read_file(target, &u.placed);
    u.partial_left = file_exists(target + PARTIAL_SUFFIX);
    size_t at = log.find("bytes written");
    if (at != std::string::npos) {
        size_t of = log.rfind(" of ", at), from = log.rfind(", ", of);
        u.written = strtol(log.c_str() + from + 2, nullptr, 10);
    }
    remove(source.c_str());
    remove(target.c_str());
    remove((target + PARTIAL_SUFFIX).c_str());
    return u;
}

CarriedClient record(const Bytes &image, const Bytes &data)
{
    CarriedClient c = {};
    c.image_length = (int32_t)image.size();
    c.unpacked_length = (int32_t)data.size();
    c.crc32 = crc32_update(0, data.data(), data.size());
    return c;
}

}  // namespace

TEST(UnpackClient, PackedAndStoredImagesComeOutWhole)
{
    const Bytes data = client_data(300000), empty;
    for (const Bytes &image : {packed_image(data), stored_image(data)}) {
        Unpacked u = unpack(image, record(image, data));
        EXPECT_EQ(u.result, UNPACK_DONE) << (int)image[0];
        EXPECT_TRUE(u.placed == data) << (int)image[0];
        EXPECT_FALSE(u.partial_left);
    }
    EXPECT_LT(packed_image(data).size(), data.size() / 2);
    Unpacked u = unpack(stored_image(empty), record(stored_image(empty), empty));
    EXPECT_EQ(u.result, UNPACK_DONE);
    EXPECT_TRUE(u.placed.empty());
}

// Each kind of damage, with where it must have been found: at_least and at_most bound
// the bytes written before it showed (-1: no bound).
TEST(UnpackClient, DamageIsRefusedWhereverItShows)
{
    const Bytes data = client_data(300000);
    const Bytes packed = packed_image(data), stored = stored_image(data);
    const long n = (long)data.size();
    struct Case {
        const char *what;
        Bytes file_image;   // what the file holds at the image
        CarriedClient client;
        long at_least, at_most;
    };
    auto with = [](Bytes b, size_t at, uint8_t x) { b[at] ^= x; return b; };
    auto cut = [](const Bytes &b, size_t n) { return Bytes(b.begin(), b.begin() + n); };
    CarriedClient bad_crc = record(packed, data), shorter = record(packed, data),
                  longer = record(packed, data), cut_record = record(packed, data);
    bad_crc.crc32 ^= 1;
    shorter.unpacked_length -= 1;
    longer.unpacked_length += 1;
    cut_record.image_length = (int32_t)(packed.size() * 3 / 4);
    Case cases[] = {
        // Only the CRC-32 tells, after the whole client was written.
        {"the CRC-32 of other bytes", packed, bad_crc, n, n},
        {"a stored byte changed at the end", with(stored, stored.size() - 1, 1),
         record(stored, data), n, n},
        // The output runs past the record: the piece that would is refused before it
        // reaches the disk.
        {"a client longer than recorded", packed, shorter, n / CODEC_CHUNK * CODEC_CHUNK,
         n - 1},
        {"a client shorter than recorded", packed, longer, n, n},
        // The stream ends early: found half-way, some pieces written.
        {"an image recorded shorter than its stream", packed, cut_record, CODEC_CHUNK, n - 1},
        {"a file that ends inside the image", cut(packed, packed.size() / 2),
         record(packed, data), CODEC_CHUNK, n - 1},
        {"a stored image cut short", cut(stored, stored.size() / 2), record(stored, data),
         CODEC_CHUNK, n - 1},
        // Spoiled three quarters of the way: a fault of the stream or other bytes, found
        // after pieces were written.
        {"a spoiled byte late in the stream", with(packed, packed.size() * 3 / 4, 0x5a),
         record(packed, data), CODEC_CHUNK, n},
        {"a spoiled block type at the start", with(packed, 1, 0x06), record(packed, data), 0,
         n},
    };
    for (const Case &c : cases) {
        Unpacked u = unpack(c.file_image, c.client);
        EXPECT_EQ(u.result, UNPACK_DAMAGED) << c.what;
        EXPECT_FALSE(u.partial_left) << c.what;
        EXPECT_GE(u.written, c.at_least) << c.what;
        EXPECT_LE(u.written, c.at_most) << c.what;
    }
}
