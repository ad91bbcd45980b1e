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

// The file's headers, stub and record give the client and the stub form that the whole
// file gives, the file then at the image, which the client's record describes: the
// stub carries nothing, and the client attached to it again gives back the file.
TEST(OwnImage, TheFileGivesTheClientAndTheStub)
{
    Bytes file = own_file();
    Bytes whole = file;
    CarriedClient expected;
    uint32_t stub_length = 0;
    ASSERT_EQ(find_carried_client(whole.data(), (uint32_t)whole.size(), CARRIER_FILE, &expected),
              CARRIER_OK);
    ASSERT_EQ(make_stub_form(whole.data(), (uint32_t)whole.size(), &stub_length), CARRIER_OK);

    OwnProgram program;
    ASSERT_EQ(open_own_program(&program), CARRIER_OK);
    EXPECT_EQ(program.client.image, nullptr);
    EXPECT_EQ(program.client.image_offset, (uint32_t)(expected.image - whole.data()));
    EXPECT_EQ(program.client.image_length, expected.image_length);
    EXPECT_EQ(program.client.unpacked_length, expected.unpacked_length);
    EXPECT_EQ(program.client.crc32, expected.crc32);
    ASSERT_EQ(program.stub_length, stub_length);
    EXPECT_EQ(memcmp(program.stub, whole.data(), stub_length), 0);
    CarriedClient none, mapped;
    EXPECT_EQ(find_carried_client(program.stub, program.stub_length, CARRIER_FILE, &none),
              CARRIER_ERR_NO_CLIENT);
    ASSERT_EQ(find_own_client(&mapped), CARRIER_OK);
    EXPECT_EQ(mapped.image_length, expected.image_length);

    // The image, read on from where the file is left, is the one in the file.
    Bytes image((size_t)program.client.image_length);
    DWORD got = 0;
    ASSERT_TRUE(ReadFile((HANDLE)program.file, image.data(), (DWORD)image.size(), &got, nullptr));
    ASSERT_EQ(got, image.size());
    EXPECT_EQ(memcmp(image.data(), mapped.image, image.size()), 0);
    CarriedClient client = program.client;
    client.image = image.data();
    Bytes again(file.size());
    uint32_t again_length = 0;
    ASSERT_EQ(attach_client(program.stub, program.stub_length, &client, again.data(),
                            (uint32_t)again.size(), &again_length), CARRIER_OK);
    EXPECT_EQ(again_length, file.size());
    EXPECT_TRUE(again == file);
    close_own_program(&program);
}
