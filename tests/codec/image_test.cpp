// The packed image container and the file adapter.
#include <gtest/gtest.h>

#include "codec_helpers.h"
#include "image.h"

namespace {

Bytes packed_image(uint8_t header, const Bytes &stream)
{
    Bytes image(stream.size() + 1);
    image[0] = header;
    std::copy(stream.begin(), stream.end(), image.begin() + 1);
    return image;
}

// unpack_memory into a buffer of the given capacity with guard bytes behind it.
struct Unpacked {
    int32_t out_size;
    Bytes data;        // the capacity's bytes
    bool guard_intact; // nothing written past the capacity
};
Unpacked unpack(const Bytes &image, int32_t capacity)
{
    Bytes buffer((size_t)capacity + 64, 0xee);
    Unpacked u;
    u.out_size = -1;
    unpack_memory(image.data(), (int32_t)image.size(), buffer.data(), capacity, &u.out_size);
    u.data.assign(buffer.begin(), buffer.begin() + capacity);
    u.guard_intact = std::all_of(buffer.begin() + capacity, buffer.end(),
                                 [](uint8_t b) { return b == 0xee; });
    return u;
}

}  // namespace

TEST(UnpackMemory, StoredImages)
{
    Unpacked u = unpack(Bytes{0}, 8);
    EXPECT_EQ(u.out_size, 0);
    EXPECT_EQ(u.data, Bytes(8, 0xee));

    u = unpack(Bytes{0, 'a', 'b', 'c'}, 3);
    EXPECT_EQ(u.out_size, 3);
    EXPECT_EQ(u.data, (Bytes{'a', 'b', 'c'}));

    // Data that does not fit is refused whole.
    u = unpack(Bytes{0, 'a', 'b', 'c'}, 2);
    EXPECT_EQ(u.out_size, 0);
    EXPECT_EQ(u.data, Bytes(2, 0xee));
    EXPECT_TRUE(u.guard_intact);

    u = unpack(Bytes(), 8);
    EXPECT_EQ(u.out_size, 0);
}

TEST(UnpackMemory, PackedImages)
{
    Bytes data = concat(text_data(70000), random_data(30000, 1));
    Bytes stream = zlib_deflate(data, 9, 0);
    const int32_t size = (int32_t)data.size();

    // Every header other than 0 means packed.
    for (uint8_t header : {1, 2, 0xff}) {
        Unpacked u = unpack(packed_image(header, stream), size);
        EXPECT_EQ(u.out_size, size) << (int)header;
        EXPECT_EQ(u.data, data) << (int)header;
    }
    // Bytes after the final block are ignored.
    Unpacked u = unpack(concat(packed_image(1, stream), Bytes(100, 0x55)), size);
    EXPECT_EQ(u.out_size, size);

    // One byte too little room fails without writing past it.
    u = unpack(packed_image(1, stream), size - 1);
    EXPECT_EQ(u.out_size, 0);
    EXPECT_TRUE(u.guard_intact);

    // A corrupt stream fails.
    Bytes corrupt = packed_image(1, stream);
    corrupt[1] |= 0x06;  // block type 3
    EXPECT_EQ(unpack(corrupt, size).out_size, 0);
    EXPECT_EQ(unpack(Bytes{1}, size).out_size, 0);
}

TEST(UnpackImage, TellsWhyItFailed)
{
    int32_t out = -1;
    uint8_t buffer[4];
    const uint8_t too_big[] = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(unpack_image(too_big, 6, buffer, 4, &out), CODEC_ERR_WRITE);
    EXPECT_EQ(out, 0);
    const uint8_t bad_type[] = {1, 0x07};
    EXPECT_EQ(unpack_image(bad_type, 2, buffer, 4, &out), CODEC_ERR_BLOCK_TYPE);
    const uint8_t cut[] = {1};
    EXPECT_EQ(unpack_image(cut, 1, buffer, 4, &out), CODEC_ERR_READ);
}

TEST(UnpackFile, DecodesAFileIntoAnother)
{
    const std::string in = scratch_path("unpack_in"), out = scratch_path("unpack_out");
    Bytes data = concat(executable_data(80000), text_data(20000));
    ASSERT_TRUE(write_file(in, zlib_deflate(data, 6, 0)));
    ASSERT_TRUE(write_file(out, Bytes(200000, 'x')));  // truncated by the call

    EXPECT_EQ(unpack_file(in.c_str(), out.c_str()), 0);
    Bytes got;
    ASSERT_TRUE(read_file(out, &got));
    EXPECT_EQ(got, data);
    remove(in.c_str());
    remove(out.c_str());
}

// A file already at the output path survives every failure untouched, and no partial
// file stays beside it.
TEST(UnpackFile, AFailureLeavesAnExistingOutputAsItWas)
{
    const std::string in = scratch_path("unpack_keep_in"), out = scratch_path("unpack_keep_out");
    const Bytes kept = text_data(5000);
    ASSERT_TRUE(write_file(out, kept));
    Bytes stream = zlib_deflate(random_data(100000, 3), 0, 0);
    stream.resize(stream.size() / 2);  // ends after some whole chunks of output
    ASSERT_TRUE(write_file(in, stream));
    EXPECT_EQ(unpack_file(in.c_str(), out.c_str()), CODEC_ERR_READ);
    EXPECT_EQ(unpack_file("no-such-input.bin", out.c_str()), -1);
    Bytes got;
    ASSERT_TRUE(read_file(out, &got));
    EXPECT_EQ(got, kept);
    EXPECT_FALSE(file_exists(out + ".partial"));
    remove(in.c_str());
    remove(out.c_str());
}

TEST(UnpackFile, FailuresLeaveNoOutputFile)
{
    const std::string in = scratch_path("unpack_bad"), out = scratch_path("unpack_bad_out");
    EXPECT_EQ(unpack_file("no-such-input.bin", out.c_str()), -1);
    EXPECT_FALSE(file_exists(out));

    // A corrupt stream after some whole chunks of output.
    Bytes stream = zlib_deflate(random_data(100000, 2), 0, 0);
    stream.resize(stream.size() / 2);
    ASSERT_TRUE(write_file(in, stream));
    EXPECT_EQ(unpack_file(in.c_str(), out.c_str()), CODEC_ERR_READ);
    EXPECT_FALSE(file_exists(out));

    ASSERT_TRUE(write_file(in, Bytes{0x07}));
    EXPECT_EQ(unpack_file(in.c_str(), out.c_str()), CODEC_ERR_BLOCK_TYPE);
    EXPECT_FALSE(file_exists(out));

    EXPECT_EQ(unpack_file(in.c_str(), "no-such-dir/out.bin"), -1);
    remove(in.c_str());
}
