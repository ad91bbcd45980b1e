// The pack command-line tool, run as a child process through the shell.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "carrier.h"
#include "codec_helpers.h"
#include "crc32.h"
#include "image.h"
#include "test_program.h"

namespace {

// The outcome of one run of pack. out and err hold everything the run wrote to its two streams, so
// tests can compare a message whole and not just search for it. A status of -1 means the shell did
// not exit by itself; it matches none of the statuses 0, 1 and 2 that the tests expect.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Reads a capture file and deletes it, so text from one run cannot be taken for the output of the
// next. The result of read_file is not looked at: a capture that could not be read is not reported
// here.
std::string slurp(const std::string &path)
{
    Bytes text;
    read_file(path, &text);
    remove(path.c_str());
    return std::string(text.begin(), text.end());
}

// Runs pack with the given arguments (already quoted for the shell); before is shell
// text run first in the same shell (a umask, say), feed a command whose output is
// piped into pack. The tool's path is quoted: the build tree's may hold spaces.
ToolRun pack(const std::string &args, const std::string &before = "",
             const std::string &feed = "")
{
    const std::string out = scratch_path("pack_stdout"), err = scratch_path("pack_stderr");
    std::string command = before + (before.empty() ? "" : "; ") + feed +
                          (feed.empty() ? "" : " | ") + "'" + PACK_PATH + "' " + args +
                          " 2>" + err + " >" + out;
    int rc = system(command.c_str());
    ToolRun r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// A folder of its own for one case, so that what a run leaves there can be listed.
struct Folder {
    std::string path = scratch_path("pack_case");
    Folder()
    {
        // Clears what an interrupted run may have left under the same path. Without this mkdir
        // would fail on the existing folder, and names() would list the old files as well.
        system(("rm -rf " + path).c_str());
        mkdir(path.c_str(), 0777);
    }
    // Runs also when an ASSERT leaves the test early, since that is a plain return. A copy of a
    // Folder would delete the directory when it goes out of scope, which is why helpers take it by
    // reference.
    ~Folder() { system(("rm -rf " + path).c_str()); }
    std::string at(const char *name) const { return path + "/" + name; }
    // The names in the folder, sorted.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        DIR *d = opendir(path.c_str());
        // A folder that cannot be opened ends the loop at once and gives an empty list.
        while (dirent *e = d ? readdir(d) : nullptr) {
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                found.push_back(e->d_name);
        }
        if (d)
            closedir(d);
        // readdir promises no order, and the tests compare whole lists, either with an earlier one
        // or with one written out in order.
        std::sort(found.begin(), found.end());
        return found;
    }
};

std::string replace_all(std::string s, const std::string &from, const std::string &to)
{
    // The search goes on behind the inserted text, so a replacement that itself contains from is
    // not replaced again and the loop ends. Turning IN into "/t/in" in "IN IN OUT" matches at 0,
    // searches on from 5 and matches at 6. from must not be empty.
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
    return s;
}

// The permission bits with set-user-ID, set-group-ID and sticky, without the file type. stat
// follows a symbolic link, so for a link this is the mode of its target. The -1 for a missing file
// equals no real mode.
int mode_of(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (int)(st.st_mode & 07777) : -1;
}

// Stands at the output path before a run. After a failed run it must still be there byte for byte;
// after a successful one it must be gone, which shows that the file was really replaced.
const Bytes previous = {'k', 'e', 'e', 'p', ' ', 'm', 'e'};

// What `pack -d --image` makes of the image in the folder, with room for size bytes.
Bytes unpacked_image(const Folder &f, const char *image, size_t size)
{
    ToolRun r = pack("-d --image --size " + std::to_string(size) + " " + f.at(image) + " " +
                     f.at("back"));
    // EXPECT and not ASSERT, because the fatal form returns without a value and so works only in
    // void functions. After a failed run the caller's comparison still takes place.
    EXPECT_EQ(r.status, 0) << r.err;
    Bytes back;
    read_file(f.at("back"), &back);
    return back;
}

// What a program made here stands for: this project's stub (its data holds the setup
// mark), another program (notepad.exe, say) or a client DLL.
enum ProgramKind { MARKED_STUB, OTHER_PROGRAM, CLIENT_DLL };

// A program of that kind (stub_program's layout); seed varies the contents of its
// sections.
Bytes program(ProgramKind kind, int seed = 0)
{
    const uint16_t characteristics = kind == CLIENT_DLL ? 0x2102 : 0x0102;  // DLL or executable
    return stub_program(characteristics, kind == MARKED_STUB, seed);
}

// The program carrying data as its client (stored, as pack keeps data that does not
// pack), made by the carrier code itself.
Bytes carrying(const Bytes &stub, const Bytes &data)
{
    Bytes image = concat(Bytes{0}, data);
    CarriedClient client = {};
    client.image = image.data();
    client.image_length = (int32_t)image.size();
    client.unpacked_length = (int32_t)data.size();
    client.crc32 = crc32_update(0, data.data(), data.size());
    return setup_program(stub, client);
}

// The client that a setup program carries, unpacked; empty when it has none.
Bytes carried_client(Bytes setup)
{
    CarriedClient client;
    if (find_carried_client(setup.data(), (uint32_t)setup.size(), CARRIER_FILE, &client) !=
        CARRIER_OK)
        return Bytes();
    Bytes data(client.unpacked_length + 1);
    int32_t size = 0;
    int result = unpack_image(client.image, client.image_length, data.data(),
                              client.unpacked_length, &size);
    data.resize(size);
    if (result < 0 || crc32_update(0, data.data(), data.size()) != client.crc32)
        return Bytes();
    return data;
}

}  // namespace

TEST(PackTool, DecodesStreamsAndImages)
{
    Folder f;
    Bytes data = concat(text_data(60000), executable_data(60000));
    // The stream comes from zlib and not from pack, so an error shared by pack's own packer and
    // decoder cannot hide here.
    Bytes stream = zlib_deflate(data, 6, 0);
    Bytes got;

    ASSERT_TRUE(write_file(f.at("in"), stream));
    EXPECT_EQ(pack("-d " + f.at("in") + " " + f.at("out")).status, 0);
    ASSERT_TRUE(read_file(f.at("out"), &got));
    EXPECT_EQ(got, data);

    // An image is one marker byte followed by its content; 1 says that the content is a deflate
    // stream. The unpacked length is not part of it, which is why --size has to supply it.
    ASSERT_TRUE(write_file(f.at("in"), concat(Bytes{1}, stream)));
    ToolRun r = pack("-d --image --size " + std::to_string(data.size()) + " " + f.at("in") + " " +
                     f.at("out"));
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(read_file(f.at("out"), &got));
    EXPECT_EQ(got, data);
}

TEST(PackTool, PacksStreamsAndImages)
{
    Folder f;
    struct Case {
        Bytes data;
        // The exact bytes are required, not just some stream that decodes to the data. A change in
        // the packer that yields a different but valid stream fails here too, and the table then
        // has to change with it.
        Bytes stream;
    } cases[] = {
        {Bytes(), Bytes{0x03, 0x00}},
        {Bytes{'a', 'b', 'c'}, Bytes{0x4b, 0x4c, 0x4a, 0x06, 0x00}},
        {Bytes(100, 0), Bytes{0x63, 0xa0, 0x03, 0x00, 0x00}},
        {Bytes(300, 0), Bytes{0x63, 0x18, 0x05, 0x44, 0x03, 0x00}},
    };
    Bytes got;
    for (const Case &c : cases) {
        ASSERT_TRUE(write_file(f.at("in"), c.data));
        EXPECT_EQ(pack(f.at("in") + " " + f.at("out")).status, 0);
        ASSERT_TRUE(read_file(f.at("out"), &got));
        EXPECT_EQ(got, c.stream) << c.data.size() << " bytes";
    }

    // An image of a file unpacks to the file again.
    Bytes data = concat(executable_data(100000), text_data(50000));
    ASSERT_TRUE(write_file(f.at("in"), data));
    EXPECT_EQ(pack("--image " + f.at("in") + " " + f.at("out")).status, 0);
    ASSERT_TRUE(read_file(f.at("out"), &got));
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(unpacked_image(f, "out", data.size()), data);

    // Data that packing does not make smaller is kept stored.
    ASSERT_TRUE(write_file(f.at("in"), Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(pack("--image " + f.at("in") + " " + f.at("out")).status, 0);
    ASSERT_TRUE(read_file(f.at("out"), &got));
    // Marker 0, then the data as it is: four bytes. Packed, the same "abc" would take six, the
    // marker and the five-byte stream from the table above.
    EXPECT_EQ(got, (Bytes{0, 'a', 'b', 'c'}));
}

// --best makes a smaller stream and image of the same data, which decode to it (zlib
// reads the stream too); it is for packing only.
TEST(PackTool, BestPacksSmaller)
{
    Folder f;
    Bytes data = concat(executable_data(150000), text_data(60000));
    ASSERT_TRUE(write_file(f.at("in"), data));
    Bytes normal, best, back;
    EXPECT_EQ(pack(f.at("in") + " " + f.at("normal")).status, 0);
    ToolRun r = pack("--best " + f.at("in") + " " + f.at("best"));
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(read_file(f.at("normal"), &normal));
    ASSERT_TRUE(read_file(f.at("best"), &best));
    EXPECT_LT(best.size(), normal.size());
    ASSERT_TRUE(zlib_inflate(best, &back));
    EXPECT_EQ(back, data);

    r = pack("--image --best " + f.at("in") + " " + f.at("image"));
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(read_file(f.at("image"), &back));
    // The image mode must add nothing but the marker: behind it stands the very stream that --best
    // writes without --image.
    EXPECT_EQ(back, concat(Bytes{1}, best));
    EXPECT_EQ(unpacked_image(f, "image", data.size()), data);

    // The input is a valid stream, so the usage status 2 can only come from the combination of
    // options.
    r = pack("-d --best " + f.at("best") + " " + f.at("back"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--best is for packing"), std::string::npos) << r.err;
}

// Every mode reads a pipe as it reads a file, the image modes included.
TEST(PackTool, ReadsFromAPipe)
{
    Folder f;
    Bytes data = concat(text_data(70000), executable_data(90000));
    ASSERT_TRUE(write_file(f.at("data"), data));
    const std::string feed = "cat " + f.at("data");
    const std::string size = std::to_string(data.size());
    Bytes stream, image, got;

    // The references are made from a regular file first; each piped run below must then give the
    // same bytes. A pipe has no length to ask for and cannot be rewound, so this holds only if the
    // tool reads its input to the end in one pass.
    ASSERT_EQ(pack(f.at("data") + " " + f.at("stream")).status, 0);
    ASSERT_EQ(pack("--image " + f.at("data") + " " + f.at("image")).status, 0);
    ASSERT_TRUE(read_file(f.at("stream"), &stream));
    ASSERT_TRUE(read_file(f.at("image"), &image));

    ToolRun r = pack("/dev/stdin " + f.at("out"), "", feed);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(read_file(f.at("out"), &got));
    EXPECT_EQ(got, stream);

    r = pack("--image /dev/stdin " + f.at("out"), "", feed);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(read_file(f.at("out"), &got));
    EXPECT_EQ(got, image);

    r = pack("-d /dev/stdin " + f.at("out"), "", "cat " + f.at("stream"));
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(read_file(f.at("out"), &got));
    EXPECT_EQ(got, data);

    r = pack("-d --image --size " + size + " /dev/stdin " + f.at("out"), "", "cat " + f.at("image"));
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(read_file(f.at("out"), &got));
    EXPECT_EQ(got, data);
}

// Mistakes, their messages and exit status, and what is left on disk: a file that was
// at the output path before is never changed or removed, no new file stays behind,
// and no temporary file either.
TEST(PackTool, FailuresLeaveTheOutputPathAsItWas)
{
    enum Input { CONTENT, MISSING, DIRECTORY };
    // EXISTING puts previous at the output path and ABSENT leaves it empty. OUT_IS_IN names the
    // input by another spelling.
    enum Output { ABSENT, EXISTING, OUT_DIRECTORY, NO_FOLDER, OUT_IS_IN };
    struct Case {
        const char *args;  // IN and OUT stand for the paths
        Input input;
        // Written to IN for CONTENT only, and otherwise unused. For the image modes it starts with
        // the marker: {0x00, 1, 2, 3} is a stored image of three bytes, one more than --size 2 has
        // room for, while {0x01, 0x07} hands the decoder the same damaged stream as the plain -d
        // case.
        Bytes content;
        Output output;
        int status;
        const char *message;
    } cases[] = {
        // Damaged input.
        {"-d IN OUT", CONTENT, {0x07}, EXISTING, 1, "pack: IN: corrupt stream: block type 3 (-4)\n"},
        {"-d IN OUT", CONTENT, {0x07}, ABSENT, 1, "pack: IN: corrupt stream: block type 3 (-4)\n"},
        {"-d IN OUT", CONTENT, {0x05, 0x00}, EXISTING, 1,
         "pack: IN: input ended early or could not be read (-1)\n"},
        {"-d IN OUT", CONTENT, {0x03, 0x61, 0x04, 0x22, 0x00}, EXISTING, 1,  // distance 2
         "pack: IN: corrupt stream: a distance reaches back before the start of the data (-12)\n"},
        {"-d --image --size 10 IN OUT", CONTENT, {0x01, 0x07}, EXISTING, 1,
         "pack: IN: corrupt stream: block type 3 (-4)\n"},
        {"-d --image --size 2 IN OUT", CONTENT, {0x00, 1, 2, 3}, EXISTING, 1,
         "pack: IN: the data does not fit in 2 bytes (-2)\n"},
        {"--setup IN IN OUT", CONTENT, {'M', 'Z'}, EXISTING, 1,
         "pack: IN: not a 32-bit Windows program (-1)\n"},
        // An input that cannot be read, in every mode.
        {"IN OUT", DIRECTORY, {}, EXISTING, 1, "pack: IN: Is a directory\n"},
        {"--image IN OUT", DIRECTORY, {}, EXISTING, 1, "pack: IN: Is a directory\n"},
        {"-d IN OUT", DIRECTORY, {}, EXISTING, 1, "pack: IN: Is a directory\n"},
        {"-d --image --size 9 IN OUT", DIRECTORY, {}, ABSENT, 1, "pack: IN: Is a directory\n"},
        {"IN OUT", MISSING, {}, EXISTING, 1, "pack: IN: No such file or directory\n"},
        {"--image IN OUT", MISSING, {}, EXISTING, 1, "pack: IN: No such file or directory\n"},
        {"--setup IN IN OUT", MISSING, {}, EXISTING, 1, "pack: IN: No such file or directory\n"},
        {"-d IN OUT", MISSING, {}, ABSENT, 1, "pack: IN: No such file or directory\n"},
        {"-d --image --size 9 IN OUT", MISSING, {}, EXISTING, 1,
         "pack: IN: No such file or directory\n"},
        // An output that cannot be written.
        {"IN OUT", CONTENT, {'a'}, OUT_DIRECTORY, 1, "pack: OUT: Is a directory\n"},
        {"--image IN OUT", CONTENT, {'a'}, OUT_DIRECTORY, 1, "pack: OUT: Is a directory\n"},
        {"-d IN OUT", CONTENT, {0x03, 0x00}, NO_FOLDER, 1, "pack: OUT: No such file or directory\n"},
        {"--image IN OUT", CONTENT, {'a'}, NO_FOLDER, 1, "pack: OUT: No such file or directory\n"},
        {"IN /dev/full", CONTENT, {'a'}, ABSENT, 1, "pack: /dev/full: No space left on device\n"},
        {"--image IN /dev/full", CONTENT, {'a'}, ABSENT, 1,
         "pack: /dev/full: No space left on device\n"},
        // The output may not be the input: it would replace it.
        {"IN OUT", CONTENT, {'a'}, OUT_IS_IN, 1, "pack: OUT: is the input file too\n"},
        {"--image IN OUT", CONTENT, {'a'}, OUT_IS_IN, 1, "pack: OUT: is the input file too\n"},
        {"-d IN OUT", CONTENT, {0x03, 0x00}, OUT_IS_IN, 1, "pack: OUT: is the input file too\n"},
        // Usage mistakes.
        {"-x IN OUT", CONTENT, {'a'}, EXISTING, 2, "pack: unknown option -x\ntry 'pack --help'\n"},
        {"IN OUT extra", CONTENT, {'a'}, EXISTING, 2,
         "pack: too many file names\ntry 'pack --help'\n"},
        {"-d IN", CONTENT, {'a'}, ABSENT, 2,
         "pack: needs an input and an output file\ntry 'pack --help'\n"},
        {"-d --image IN OUT", CONTENT, {'a'}, EXISTING, 2,
         "pack: -d --image needs --size, and --size needs --image\ntry 'pack --help'\n"},
        {"-d --size 5 IN OUT", CONTENT, {'a'}, EXISTING, 2,
         "pack: -d --image needs --size, and --size needs --image\ntry 'pack --help'\n"},
        {"--size 5 IN OUT", CONTENT, {'a'}, EXISTING, 2,
         "pack: --size is for decoding an image (-d --image)\ntry 'pack --help'\n"},
        {"-d --image --size -3 IN OUT", CONTENT, {'a'}, EXISTING, 2,
         "pack: --size needs a number from 0 to 2147483647\ntry 'pack --help'\n"},
        {"-d --image IN OUT --size", CONTENT, {'a'}, EXISTING, 2,
         "pack: --size needs a number\ntry 'pack --help'\n"},
        {"", CONTENT, {'a'}, ABSENT, 2,
         "pack: needs an input and an output file\ntry 'pack --help'\n"},
        {"--setup IN OUT", CONTENT, {'a'}, EXISTING, 2,
         "pack: --setup needs a stub, a client and an output file\ntry 'pack --help'\n"},
        {"--setup --image IN IN OUT", CONTENT, {'a'}, EXISTING, 2,
         "pack: --setup goes alone, or with --best\ntry 'pack --help'\n"},
        {"-d IN IN OUT", CONTENT, {'a'}, EXISTING, 2,
         "pack: too many file names\ntry 'pack --help'\n"},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh folder, so the list of names after a run shows only what that run
        // did.
        Folder f;
        std::string in = f.at("in"), out = f.at("out");
        if (c.input == CONTENT) {
            ASSERT_TRUE(write_file(in, c.content));
        }
        if (c.input == DIRECTORY)
            mkdir(in.c_str(), 0777);
        if (c.output == EXISTING) {
            ASSERT_TRUE(write_file(out, previous));
        }
        if (c.output == OUT_DIRECTORY)
            mkdir(out.c_str(), 0777);
        if (c.output == NO_FOLDER)
            out = f.at("no-such-folder/out");
        // The extra "/." makes the two paths differ as text though they lead to one file.
        // Comparing the strings would miss it; the tool has to see that the files are the same.
        if (c.output == OUT_IS_IN)
            out = f.path + "/./in";
        // Taken after the setup, so it holds the input and any earlier output. A lost file, a new
        // output and a temporary file left in the folder all show as a difference.
        const std::vector<std::string> before = f.names();

        // OUT is searched for in text that already holds the input path, so the scratch path must
        // not contain OUT in capitals. The message below goes through the same two steps and may
        // use IN and OUT only for the paths.
        std::string args = replace_all(replace_all(c.args, "IN", in), "OUT", out);
        ToolRun r = pack(args);
        EXPECT_EQ(r.status, c.status) << args;
        EXPECT_EQ(r.err, replace_all(replace_all(c.message, "IN", in), "OUT", out)) << args;
        EXPECT_EQ(f.names(), before) << args;
        Bytes kept;
        if (c.output == EXISTING) {
            ASSERT_TRUE(read_file(out, &kept)) << args;
            EXPECT_EQ(kept, previous) << args;
        }
        // This matters most for OUT_IS_IN: had the tool replaced the input, the list of names
        // would still be the same and only the content would tell.
        if (c.input == CONTENT) {
            ASSERT_TRUE(read_file(in, &kept)) << args;
            EXPECT_EQ(kept, c.content) << args;
        }
    }
}

// --setup takes only this project's stub or setup program as STUB, and only a Windows
// executable or DLL as CLIENT; what it refuses, it names, and the output path stays as
// it was.
TEST(PackTool, SetupRefusesAForeignStubOrClient)
{
    const Bytes stub = program(MARKED_STUB), client = program(CLIENT_DLL);
    Bytes no_signature = client, signature_past_end = client;
    no_signature[PE + 1] = 'X';
    put32(signature_past_end, 0x3c, (uint32_t)client.size() - 2);
    struct Case {
        const char *args;  // STUB, CLIENT and OUT stand for the paths
        Bytes stub;
        Bytes client;
        bool out_exists;
        const char *message;
    } cases[] = {
        {"--setup STUB CLIENT OUT", stub, {}, true, "pack: CLIENT: is empty\n"},
        {"--setup STUB CLIENT OUT", stub, {}, false, "pack: CLIENT: is empty\n"},
        {"--setup STUB CLIENT OUT", stub, text_data(3000), true,
         "pack: CLIENT: not a Windows executable or DLL\n"},
        {"--setup STUB CLIENT OUT", stub, no_signature, false,
         "pack: CLIENT: not a Windows executable or DLL\n"},
        {"--setup STUB CLIENT OUT", stub, signature_past_end, true,
         "pack: CLIENT: not a Windows executable or DLL\n"},
        {"--setup STUB CLIENT OUT", program(OTHER_PROGRAM), client, true,
         "pack: STUB: not a Quelmora Chat setup program or stub\n"},
        {"--setup STUB CLIENT OUT", program(OTHER_PROGRAM), client, false,
         "pack: STUB: not a Quelmora Chat setup program or stub\n"},
        // Another program whose carried client holds the mark is no setup program.
        {"--setup STUB CLIENT OUT", carrying(program(OTHER_PROGRAM), stub), client, true,
         "pack: STUB: not a Quelmora Chat setup program or stub\n"},
        // The stub and the client swapped.
        {"--setup CLIENT STUB OUT", stub, client, true,
         "pack: CLIENT: not a Quelmora Chat setup program or stub\n"},
        {"--setup CLIENT STUB OUT", stub, client, false,
         "pack: CLIENT: not a Quelmora Chat setup program or stub\n"},
    };
    for (const Case &c : cases) {
        Folder f;
        const std::string paths[][2] = {
            {"STUB", f.at("stub")}, {"CLIENT", f.at("client")}, {"OUT", f.at("out")}};
        ASSERT_TRUE(write_file(f.at("stub"), c.stub));
        ASSERT_TRUE(write_file(f.at("client"), c.client));
        if (c.out_exists) {
            ASSERT_TRUE(write_file(f.at("out"), previous));
        }
        const std::vector<std::string> before = f.names();
        std::string args = c.args, message = c.message;
        for (const auto &p : paths) {
            args = replace_all(args, p[0], p[1]);
            message = replace_all(message, p[0], p[1]);
        }
        ToolRun r = pack(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.err, message) << args;
        EXPECT_EQ(f.names(), before) << args;
        Bytes kept;
        if (c.out_exists) {
            ASSERT_TRUE(read_file(f.at("out"), &kept)) << args;
            EXPECT_EQ(kept, previous) << args;
        }
    }
}

// A setup program made by --setup carries the client DLL and has the stub as its stub
// form. One made from that setup program, signed or not, or written over the stub
// itself, is the one made from the stub.
TEST(PackTool, SetupCarriesTheClientInTheStub)
{
    Folder f;
    const Bytes stub = program(MARKED_STUB), client = program(CLIENT_DLL, 1),
                other = program(CLIENT_DLL, 2);
    ASSERT_TRUE(write_file(f.at("stub"), stub));
    ASSERT_TRUE(write_file(f.at("client"), client));
    ASSERT_TRUE(write_file(f.at("other"), other));
    ToolRun r = pack("--setup " + f.at("stub") + " " + f.at("client") + " " + f.at("setup"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Bytes setup, got;
    ASSERT_TRUE(read_file(f.at("setup"), &setup));
    EXPECT_EQ(carried_client(setup), client);
    Bytes form = setup;
    uint32_t length = 0;
    ASSERT_EQ(make_stub_form(form.data(), (uint32_t)form.size(), &length), CARRIER_OK);
    form.resize(length);
    EXPECT_EQ(form, stub);

    Bytes expected;
    ASSERT_EQ(pack("--setup " + f.at("stub") + " " + f.at("other") + " " + f.at("expected")).status,
              0);
    ASSERT_TRUE(read_file(f.at("expected"), &expected));
    EXPECT_EQ(carried_client(expected), other);
    ASSERT_TRUE(write_file(f.at("signed"), signed_copy(setup)));
    for (const char *from : {"setup", "signed"}) {
        r = pack("--setup " + f.at(from) + " " + f.at("other") + " " + f.at("out"));
        EXPECT_EQ(r.status, 0) << from << r.err;
        ASSERT_TRUE(read_file(f.at("out"), &got));
        EXPECT_EQ(got, expected) << from;
    }
    r = pack("--setup " + f.at("signed") + " " + f.at("other") + " " + f.at("signed"));
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(read_file(f.at("signed"), &got));
    EXPECT_EQ(got, expected);
}

// A setup program made from a signed stub keeps the stub's signature, and one made
// from that setup program keeps it again: its stub form with the kept signature is the
// signed stub. The client's version is shown, or that it has none.
TEST(PackTool, SetupFromASignedStubKeepsItsSignature)
{
    Folder f;
    const Bytes signed_stub = signed_copy(program(MARKED_STUB)), client = program(CLIENT_DLL, 1);
    ASSERT_TRUE(write_file(f.at("stub"), signed_stub));
    ASSERT_TRUE(write_file(f.at("client"), client));
    ToolRun r = pack("--setup " + f.at("stub") + " " + f.at("client") + " " + f.at("setup"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "pack: " + f.at("client") +
                         ": no version resource (the setup program's version is registered)\n"
                         "pack: " + f.at("setup") +
                         ": the uninstaller it installs keeps the stub's signature\n");
    ASSERT_EQ(pack("--setup " + f.at("setup") + " " + f.at("client") + " " + f.at("again")).status,
              0);
    for (const char *made : {"setup", "again"}) {
        Bytes setup;
        ASSERT_TRUE(read_file(f.at(made), &setup));
        EXPECT_EQ(carried_client(setup), client) << made;
        StubSignature kept;
        ASSERT_EQ(find_stub_signature(setup.data(), (uint32_t)setup.size(), &kept), CARRIER_OK);
        uint32_t length = 0;
        ASSERT_EQ(make_stub_form(setup.data(), (uint32_t)setup.size(), &length), CARRIER_OK);
        Bytes restored(signed_stub_length(length, &kept));
        ASSERT_EQ(sign_stub_form(setup.data(), length, &kept, restored.data()), CARRIER_OK);
        EXPECT_EQ(restored, signed_stub) << made;
    }
}

// A new output gets 0666 less the umask in every mode; a replaced one keeps its mode,
// and a symbolic link at the output path stays a link to the replaced file.
TEST(PackTool, OutputPermissionsAndReplacedFiles)
{
    Folder f;
    ASSERT_TRUE(write_file(f.at("data"), text_data(5000)));
    ASSERT_EQ(pack(f.at("data") + " " + f.at("stream")).status, 0);
    ASSERT_EQ(pack("--image " + f.at("data") + " " + f.at("image")).status, 0);
    // modes and inputs go together by index: the decoding modes get the stream and the image made
    // above. The 5000 has to agree with the length of the data file.
    const std::string modes[] = {"", "--image ", "-d ", "-d --image --size 5000 "};
    const std::string inputs[] = {f.at("data"), f.at("data"), f.at("stream"), f.at("image")};
    Bytes expected[4];
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(pack(modes[i] + inputs[i] + " " + f.at("expected")).status, 0) << modes[i];
        ASSERT_TRUE(read_file(f.at("expected"), &expected[i]));
    }
    for (int i = 0; i < 4; i++) {
        const std::string args = modes[i] + inputs[i] + " " + f.at("out");
        for (const char *mask : {"022", "027", "077"}) {
            // Without this the second mask would meet the file of the first, and a replaced file
            // keeps its mode. The umask itself is set in the child shell, so the test's own stays
            // as it is.
            remove(f.at("out").c_str());
            ToolRun r = pack(args, std::string("umask ") + mask);
            EXPECT_EQ(r.status, 0) << args << r.err;
            // The mask is read as octal: 022 gives 0644, 027 gives 0640 and 077 gives 0600.
            EXPECT_EQ(mode_of(f.at("out")), 0666 & ~strtol(mask, nullptr, 8)) << args << mask;
        }
        ASSERT_TRUE(write_file(f.at("out"), previous));
        // 0604 is a mode that none of the masks produces from 0666. A file made anew under umask
        // 077 would come out as 0600, so the check below can tell a kept mode from a fresh one.
        // chmod is not subject to the umask.
        chmod(f.at("out").c_str(), 0604);
        EXPECT_EQ(pack(args, "umask 077").status, 0) << args;
        EXPECT_EQ(mode_of(f.at("out")), 0604) << args;
        Bytes got;
        ASSERT_TRUE(read_file(f.at("out"), &got));
        EXPECT_EQ(got, expected[i]) << args;

        // The link of the previous round is still there, and symlink fails on an existing name.
        // Its target "out" is relative and is resolved from the folder of the link.
        remove(f.at("link").c_str());
        ASSERT_EQ(symlink("out", f.at("link").c_str()), 0);
        ASSERT_TRUE(write_file(f.at("out"), previous));
        EXPECT_EQ(pack(modes[i] + inputs[i] + " " + f.at("link")).status, 0) << args;
        struct stat st;
        // lstat looks at the link itself where stat would follow it. A tool that put its new file
        // over the link would fail here, and would also leave previous in the file behind it.
        ASSERT_EQ(lstat(f.at("link").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << args;
        ASSERT_TRUE(read_file(f.at("out"), &got));
        EXPECT_EQ(got, expected[i]) << args;
    }
    // After all the runs only the files the test named itself may be left, so a temporary file
    // from any mode would show.
    std::vector<std::string> left = f.names();
    EXPECT_EQ(left, (std::vector<std::string>{"data", "expected", "image", "link", "out",
                                              "stream"}));
}

TEST(PackTool, HelpStatesTheExitStatus)
{
    ToolRun r = pack("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // rfind with position 0 can match only at the very start, so this checks that the help begins
    // with the usage line; text further down does not count.
    EXPECT_EQ(r.out.rfind("usage: pack IN OUT\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Exit status: 0 when done, 1 when the run failed, 2 for a usage mistake.\n"),
              std::string::npos)
        << r.out;
}
