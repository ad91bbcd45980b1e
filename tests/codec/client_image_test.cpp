// The client image carried by the setup program: it unpacks to the client executable,
// and this 32-bit build packs the client into exactly the image the host tool made.
#include <gtest/gtest.h>

#include "client_image.h"
#include "codec_helpers.h"
#include "image.h"

TEST(ClientImage, UnpacksToTheClient)
{
    Bytes data(client_unpacked_length);
    int32_t size = -1;
    unpack_memory(client_image, client_image_length, data.data(), client_unpacked_length, &size);
    EXPECT_EQ(size, client_unpacked_length);
    Bytes client;
    ASSERT_TRUE(read_file(CLIENT_FILE, &client)) << CLIENT_FILE;
    EXPECT_TRUE(data == client);

    // One byte too little room fails.
    unpack_memory(client_image, client_image_length, data.data(), client_unpacked_length - 1, &size);
    EXPECT_EQ(size, 0);
}

TEST(ClientImage, PackingTheClientGivesTheSameImage)
{
    Bytes client;
    ASSERT_TRUE(read_file(CLIENT_FILE, &client)) << CLIENT_FILE;
    Bytes image(client.size() + 1);
    int32_t size = -1;
    pack_memory(client.data(), (int32_t)client.size(), image.data(), (int32_t)image.size(), &size);
    ASSERT_EQ(size, client_image_length);
    EXPECT_EQ(memcmp(image.data(), client_image, (size_t)size), 0);
}
