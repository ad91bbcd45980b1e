// The pack command-line tool, run as a child process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "codec_helpers.h"

namespace {

// status is the exit code, or -1 when the command did not exit normally, which matches none of the
// codes the tests expect.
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

// The destructor removes both files even when an ASSERT ends a test early, so no output stays
// behind to upset a later check that there is none.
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

    // The image form is one leading byte and then the same stream; --image also needs the unpacked
    // size.
    ASSERT_TRUE(write_file(f.in, concat(Bytes{1}, stream)));
    ToolRun r = pack("-d --image --size " + std::to_string(data.size()) + " " + f.in + " " + f.out);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(read_file(f.out, &got));
    EXPECT_EQ(got, data);
}

TEST(PackTool, FailuresSayWhyAndLeaveNoOutput)
{
    Files f;
    // 0x07 has its three low bits set: the last-block flag, then block type 3, which deflate does
    // not define. 0x05 starts a dynamic block, whose counts take 14 bits where only 13 are left.
    // In the last case three bytes follow the leading 0 and --size allows two.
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

    ToolRun r = pack("-d no-such-file " + f.out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pack: no-such-file: No such file or directory\n");
    EXPECT_FALSE(file_exists(f.out));

    // These two bytes are a complete stream with no data, a fixed block holding only its end code,
    // so the failure comes from the output path.
    ASSERT_TRUE(write_file(f.in, Bytes{0x03, 0x00}));
    r = pack("-d " + f.in + " no-such-dir/out");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pack: no-such-dir/out: No such file or directory\n");
}

TEST(PackTool, UsageErrorsAndHelp)
{
    EXPECT_EQ(pack("--help").status, 0);
    // Arguments that are refused give 2, apart from the 1 of a run that fails. --image and --size
    // are refused without each other.
    for (const char *args : {"", "-d onlyone", "-d --image a b", "-d --size 5 a b",
                             "-d --image --size -3 a b", "-x a b"})
        EXPECT_EQ(pack(args).status, 2) << args;
}
