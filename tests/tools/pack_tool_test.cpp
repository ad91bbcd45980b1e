// The pack command-line tool, run as a child process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "codec_helpers.h"

namespace {

struct ToolRun {
    int status;
    std::string err;
};

// Runs pack with the given arguments (already quoted for the shell).
ToolRun pack(const std::string &args)
{
    const std::string err = scratch_path("pack_stderr");
    std::string command = std::string(PACK_PATH) + " " + args + " 2>" + err + " >/dev/null";
    int rc = system(command.c_str());
    ToolRun r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    Bytes text;
    read_file(err, &text);
    r.err.assign(text.begin(), text.end());
    remove(err.c_str());
    return r;
}

struct Files {
    std::string in = scratch_path("pack_in"), out = scratch_path("pack_out");
    ~Files()
    {
        remove(in.c_str());
        remove(out.c_str());
    }
};

}  // namespace

TEST(PackTool, DecodesStreamsAndImages)
{
    Files f;
    Bytes data = concat(text_data(60000), executable_data(60000));
    Bytes stream = zlib_deflate(data, 6, 0);
    Bytes got;

    ASSERT_TRUE(write_file(f.in, stream));
    EXPECT_EQ(pack("-d " + f.in + " " + f.out).status, 0);
    ASSERT_TRUE(read_file(f.out, &got));
    EXPECT_EQ(got, data);

    ASSERT_TRUE(write_file(f.in, concat(Bytes{1}, stream)));
    ToolRun r = pack("-d --image --size " + std::to_string(data.size()) + " " + f.in + " " + f.out);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(read_file(f.out, &got));
    EXPECT_EQ(got, data);
}

TEST(PackTool, PacksStreamsAndImages)
{
    Files f;
    struct Case {
        Bytes data;
        Bytes stream;
    } cases[] = {
        {Bytes(), Bytes{0x03, 0x00}},
        {Bytes{'a', 'b', 'c'}, Bytes{0x4b, 0x4c, 0x4a, 0x06, 0x00}},
        {Bytes(100, 0), Bytes{0x63, 0xa0, 0x03, 0x00, 0x00}},
        {Bytes(300, 0), Bytes{0x63, 0x18, 0x05, 0x44, 0x03, 0x00}},
    };
    Bytes got;
    for (const Case &c : cases) {
        ASSERT_TRUE(write_file(f.in, c.data));
        EXPECT_EQ(pack(f.in + " " + f.out).status, 0);
        ASSERT_TRUE(read_file(f.out, &got));
        EXPECT_EQ(got, c.stream) << c.data.size() << " bytes";
    }

    // An image of a file unpacks to the file again.
    Bytes data = concat(executable_data(100000), text_data(50000));
    ASSERT_TRUE(write_file(f.in, data));
    EXPECT_EQ(pack("--image " + f.in + " " + f.out).status, 0);
    ASSERT_TRUE(read_file(f.out, &got));
    EXPECT_EQ(got[0], 1);
    const std::string back = scratch_path("pack_back");
    EXPECT_EQ(pack("-d --image --size " + std::to_string(data.size()) + " " + f.out + " " + back)
                  .status,
              0);
    ASSERT_TRUE(read_file(back, &got));
    EXPECT_EQ(got, data);
    remove(back.c_str());

    // Data that packing does not make smaller is kept stored.
    ASSERT_TRUE(write_file(f.in, Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(pack("--image " + f.in + " " + f.out).status, 0);
    ASSERT_TRUE(read_file(f.out, &got));
    EXPECT_EQ(got, (Bytes{0, 'a', 'b', 'c'}));
}

TEST(PackTool, FailuresSayWhyAndLeaveNoOutput)
{
    Files f;
    struct Case {
        Bytes input;
        const char *args;
        const char *message;  // after "pack: <input>: "
    } cases[] = {
        {Bytes{0x07}, "-d", "corrupt stream: block type 3 (-4)\n"},
        {Bytes{0x05, 0x00}, "-d", "input ended early or could not be read (-1)\n"},
        {Bytes{0x03, 0x61, 0x04, 0x22, 0x00}, "-d",  // fixed block, a match at distance 2
         "corrupt stream: a distance reaches back before the start of the data (-12)\n"},
        {Bytes{0x01, 0x07}, "-d --image --size 10", "corrupt stream: block type 3 (-4)\n"},
        {Bytes{0x00, 1, 2, 3}, "-d --image --size 2", "the data does not fit in 2 bytes (-2)\n"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(write_file(f.in, c.input));
        ToolRun r = pack(std::string(c.args) + " " + f.in + " " + f.out);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.err, "pack: " + f.in + ": " + c.message);
        EXPECT_FALSE(file_exists(f.out)) << c.args;
    }

    for (const char *mode : {"-d ", "", "--image "}) {
        ToolRun r = pack(std::string(mode) + "no-such-file " + f.out);
        EXPECT_EQ(r.status, 1) << mode;
        EXPECT_EQ(r.err, "pack: no-such-file: No such file or directory\n") << mode;
        EXPECT_FALSE(file_exists(f.out)) << mode;
    }

    // The output may not be the input: it would be destroyed before it is read.
    ASSERT_TRUE(write_file(f.in, text_data(1000)));
    for (const char *mode : {"", "--image ", "-d "}) {
        ToolRun same = pack(std::string(mode) + f.in + " ./" + f.in);
        EXPECT_EQ(same.status, 1) << mode;
        EXPECT_EQ(same.err, "pack: ./" + f.in + ": is the input file too\n") << mode;
        Bytes kept;
        ASSERT_TRUE(read_file(f.in, &kept));
        EXPECT_EQ(kept, text_data(1000)) << mode;
    }

    ASSERT_TRUE(write_file(f.in, Bytes{0x03, 0x00}));
    ToolRun r = pack("-d " + f.in + " no-such-dir/out");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pack: no-such-dir/out: No such file or directory\n");
}

TEST(PackTool, UsageErrorsAndHelp)
{
    EXPECT_EQ(pack("--help").status, 0);
    for (const char *args : {"", "-d onlyone", "-d --image a b", "-d --size 5 a b",
                             "-d --image --size -3 a b", "--size 5 a b", "-x a b", "a b c"})
        EXPECT_EQ(pack(args).status, 2) << args;
}
