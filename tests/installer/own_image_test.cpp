// The running program's own client and stub, in a test program that carries the client
// as setup.exe does.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "crc32.h"
#include "image.h"
#include "own_image.h"
#include "test_files.h"

namespace {

Bytes own_file()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    Bytes data;
    read_file(path, &data);
    return data;
}

}  // namespace

TEST(OwnImage, TheCarriedClientUnpacksToTheClient)
{
    CarriedClient client;
    ASSERT_EQ(find_own_client(&client), CARRIER_OK);
    Bytes expected;
    ASSERT_TRUE(read_file(CLIENT_FILE, &expected)) << CLIENT_FILE;
    ASSERT_EQ(client.unpacked_length, (int32_t)expected.size());
    Bytes data(expected.size());
    int32_t size = -1;
    unpack_memory(client.image, client.image_length, data.data(), client.unpacked_length, &size);
    EXPECT_EQ(size, client.unpacked_length);
    EXPECT_TRUE(data == expected);
    EXPECT_EQ(client.crc32, crc32_update(0, expected.data(), expected.size()));
}

// The file read once gives the client and the stub: the stub carries nothing, and the
// client attached to it again gives back the file.
TEST(OwnImage, TheFileGivesTheClientAndTheStub)
{
    OwnProgram program;
    ASSERT_EQ(read_own_program(&program), CARRIER_OK);
    CarriedClient none, mapped;
    EXPECT_EQ(find_carried_client(program.file, program.stub_length, CARRIER_FILE, &none),
              CARRIER_ERR_NO_CLIENT);
    ASSERT_EQ(find_own_client(&mapped), CARRIER_OK);
    EXPECT_EQ(program.client.image_length, mapped.image_length);
    EXPECT_EQ(program.client.crc32, mapped.crc32);
    EXPECT_EQ(memcmp(program.client.image, mapped.image, (size_t)mapped.image_length), 0);
    Bytes file = own_file();
    EXPECT_LT(program.stub_length, file.size());
    Bytes again(file.size());
    uint32_t again_length = 0;
    ASSERT_EQ(attach_client(program.file, program.stub_length, &program.client, again.data(),
                            (uint32_t)again.size(), &again_length), CARRIER_OK);
    EXPECT_EQ(again_length, file.size());
    EXPECT_TRUE(again == file);
    free_own_program(&program);
}
