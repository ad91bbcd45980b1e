// pack: produce and inspect packed payloads from the command line.
//
//   pack [--best] IN OUT                  compress IN into a bare raw DEFLATE stream
//   pack [--best] --image IN OUT          make a packed image of IN (header byte + stream,
//                                         or the stored form when packing does not pay)
//   pack -d IN OUT                        decode the bare stream in IN into OUT
//   pack -d --image --size N IN OUT       unpack the packed image in IN (data of at most
//                                         N bytes) into OUT
//   pack [--best] --setup STUB CLIENT OUT make a setup program carrying CLIENT from STUB
//
// Exit status 0 when done, 1 when the run failed, 2 for a usage mistake. A failed run
// prints one line naming the file and the reason on standard error and leaves OUT as it
// was: the output is written to a temporary file beside it, which replaces OUT only
// once everything succeeded.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "carrier.h"
#include "client_version.h"
#include "crc32.h"
#include "image.h"

static const char usage[] =
    "usage: pack IN OUT\n"
    "       pack --image IN OUT\n"
    "       pack --best [--image] IN OUT\n"
    "       pack -d IN OUT\n"
    "       pack -d --image --size N IN OUT\n"
    "       pack [--best] --setup STUB CLIENT OUT\n"
    "\n"
    "Without -d, pack compresses IN into OUT as a bare raw DEFLATE stream, or with\n"
    "--image as a packed image (kept stored when packing does not make it smaller).\n"
    "IN may be a pipe in every mode.\n"
    "\n"
    "  -d            decode: IN holds a bare raw DEFLATE stream, OUT receives the data\n"
    "  --image       IN holds a packed image: one header byte (0 stored, anything else\n"
    "                packed) followed by the data or a raw DEFLATE stream\n"
    "  --size N      room for the unpacked data of an image, in bytes (required with\n"
    "                -d --image: the image does not record its unpacked length)\n"
    "  --best        pack smaller, more slowly: for data packed once and unpacked\n"
    "                often. Any DEFLATE decoder reads the result; without --best the\n"
    "                output is the same, byte for byte, from one version to the next\n"
    "  --setup       OUT becomes the setup program STUB carrying the client executable\n"
    "                CLIENT (packed). STUB is setup-stub.exe or a setup program made\n"
    "                from it, whose client is replaced; any other file is refused. A\n"
    "                signature on STUB is dropped, so sign OUT afterwards. CLIENT must\n"
    "                be a Windows executable or DLL. OUT may be STUB itself\n"
    "  --help        show this text\n"
    "\n"
    "Exit status: 0 when done, 1 when the run failed, 2 for a usage mistake.\n"
    "On failure pack prints one line naming the file and the reason. A file that was\n"
    "at OUT before is then left as it was, and no new file is left behind: OUT is\n"
    "written in full beside its final name first. A new OUT gets the permissions 0666\n"
    "less the umask; a replaced one keeps its own.\n";

enum { EXIT_FAILED = 1, EXIT_USAGE = 2 };

// Lengths are signed 32-bit, and a stored image needs one byte more than its data.
static const long MAX_LOAD = 0x7ffffffeL;

struct Options {
    bool decode = false;
    bool image = false;
    bool best = false;
    bool setup = false;
    long size = -1;
    const char *input = nullptr;
    const char *client = nullptr;  // --setup: the client executable
    const char *output = nullptr;
};

static int fail_usage(const char *why, const char *what = "")
{
    fprintf(stderr, "pack: %s%s\ntry 'pack --help'\n", why, what);
    return EXIT_USAGE;
}

static int fail_file(const char *path, const char *why)
{
    fprintf(stderr, "pack: %s: %s\n", path, why);
    return EXIT_FAILED;
}

static int fail_codec(const char *path, int result)
{
    fprintf(stderr, "pack: %s: %s (%d)\n", path, codec_result_text(result), result);
    return EXIT_FAILED;
}

// Returns 0 when the arguments make sense, else an exit status after printing why.
static int parse(int argc, char **argv, Options *o, bool *help)
{
    const char *files[3];
    int nfiles = 0;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            *help = true;
            return 0;
        } else if (strcmp(a, "-d") == 0) {
            o->decode = true;
        } else if (strcmp(a, "--image") == 0) {
            o->image = true;
        } else if (strcmp(a, "--best") == 0) {
            o->best = true;
        } else if (strcmp(a, "--setup") == 0) {
            o->setup = true;
        } else if (strcmp(a, "--size") == 0) {
            if (++i == argc)
                return fail_usage("--size needs a number");
            char *end;
            errno = 0;
            o->size = strtol(argv[i], &end, 10);
            if (errno || *end || end == argv[i] || o->size < 0 || o->size > 0x7fffffffL)
                return fail_usage("--size needs a number from 0 to 2147483647");
        } else if (a[0] == '-' && a[1] != 0) {
            return fail_usage("unknown option ", a);
        } else if (nfiles < 3) {
            files[nfiles++] = a;
        } else {
            return fail_usage("too many file names");
        }
    }
    if (o->setup) {
        if (o->decode || o->image || o->size >= 0)
            return fail_usage("--setup goes alone, or with --best");
        if (nfiles != 3)
            return fail_usage("--setup needs a stub, a client and an output file");
        o->input = files[0];
        o->client = files[1];
        o->output = files[2];
        return 0;
    }
    if (nfiles > 2)
        return fail_usage("too many file names");
    if (nfiles != 2)
        return fail_usage("needs an input and an output file");
    if (o->decode && o->image != (o->size >= 0))
        return fail_usage("-d --image needs --size, and --size needs --image");
    if (!o->decode && o->size >= 0)
        return fail_usage("--size is for decoding an image (-d --image)");
    if (o->decode && o->best)
        return fail_usage("--best is for packing");
    o->input = files[0];
    o->output = files[1];
    return 0;
}

// ---- Input ----

// Opens the input for reading; -1 with errno set on failure. A directory opens on
// Linux but fails at the first read, so it is refused here, where it can be named.
static int open_input(const char *path)
{
    int fd = open(path, O_RDONLY);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

// Reads everything from fd into memory (malloc) with one spare byte at the end. Works
// on pipes: it reads until the end rather than asking for the length first. Null on
// failure, with *why saying what went wrong.
static uint8_t *load(int fd, long *length, const char **why)
{
    size_t capacity = 1 << 16, used = 0;
    uint8_t *data = (uint8_t *)malloc(capacity);
    for (;;) {
        if (!data) {
            *why = "not enough memory";
            return nullptr;
        }
        if (used == capacity - 1) {
            if (used > (size_t)MAX_LOAD) {
                free(data);
                *why = "too large";
                return nullptr;
            }
            capacity *= 2;
            uint8_t *grown = (uint8_t *)realloc(data, capacity);
            if (!grown)
                free(data);
            data = grown;
            continue;
        }
        ssize_t n = read(fd, data + used, capacity - 1 - used);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *why = strerror(errno);
            free(data);
            return nullptr;
        }
        used += (size_t)n;
    }
    if (used > (size_t)MAX_LOAD) {
        free(data);
        *why = "too large";
        return nullptr;
    }
    *length = (long)used;
    return data;
}

// Opens and loads the input of an image mode; null after printing why.
static uint8_t *load_input(const char *path, long *length)
{
    int fd = open_input(path);
    if (fd < 0) {
        fail_file(path, strerror(errno));
        return nullptr;
    }
    const char *why = nullptr;
    uint8_t *data = load(fd, length, &why);
    close(fd);
    if (!data)
        fail_file(path, why);
    return data;
}

// ---- Output ----

// Where the output goes. A regular file (or a name not yet taken) is written to a
// temporary file in the same folder, renamed over the final name once complete; a
// device or a pipe named as the output is written directly, as it cannot be replaced.
struct Output {
    const char *name;       // as given, for messages
    char final[PATH_MAX];   // the file that the rename replaces
    char temp[PATH_MAX];    // empty when writing directly
    int fd;
    mode_t mode;            // given to the finished file
    bool existed;
    uid_t owner;
    gid_t group;
};

// The temporary file to remove if a signal ends the run; empty when there is none.
static char pending_temp[PATH_MAX];

static void remove_pending_and_die(int sig)
{
    if (pending_temp[0])
        unlink(pending_temp);
    signal(sig, SIG_DFL);
    raise(sig);
}

static void catch_signals(void)
{
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
    for (int sig : signals)
        signal(sig, remove_pending_and_die);
}

static mode_t new_file_mode(void)
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

static bool refuse_output(const char *name, int error)
{
    fail_file(name, strerror(error));
    return false;
}

// Opens the output; false after printing why.
static bool open_output(const char *name, Output *out)
{
    out->name = name;
    out->temp[0] = 0;
    out->existed = false;
    out->mode = new_file_mode();
    struct stat st;
    if (stat(name, &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return refuse_output(name, EISDIR);
        if (!S_ISREG(st.st_mode)) {
            out->fd = open(name, O_WRONLY | O_TRUNC);
            if (out->fd < 0)
                return refuse_output(name, errno);
            return true;
        }
        out->existed = true;
        out->mode = st.st_mode & 07777;
        out->owner = st.st_uid;
        out->group = st.st_gid;
    }
    // A symbolic link stays a link: the file it leads to is the one replaced.
    if (!out->existed || !realpath(name, out->final)) {
        if (strlen(name) >= sizeof out->final)
            return refuse_output(name, ENAMETOOLONG);
        strcpy(out->final, name);
    }
    const char *slash = strrchr(out->final, '/');
    int folder = slash ? (int)(slash - out->final + 1) : 0;
    int n = snprintf(out->temp, sizeof out->temp, "%.*s.pack-XXXXXX", folder, out->final);
    if (n < 0 || n >= (int)sizeof out->temp)
        return refuse_output(name, ENAMETOOLONG);
    out->fd = mkstemp(out->temp);
    if (out->fd < 0)
        return refuse_output(name, errno);
    strcpy(pending_temp, out->temp);
    return true;
}

// Drops an unfinished output: the temporary file goes, the final name is untouched.
static void abandon_output(Output *out)
{
    close(out->fd);
    if (out->temp[0]) {
        unlink(out->temp);
        pending_temp[0] = 0;
    }
}

// Finishes the output: permissions, contents on disk, then the rename that puts it in
// place. Returns an exit status, having printed why on failure.
static int commit_output(Output *out)
{
    if (!out->temp[0])
        return close(out->fd) == 0 ? 0 : fail_file(out->name, strerror(errno));
    // Replacing another user's file (as root) keeps its owner; failing that is no error.
    if (out->existed && fchown(out->fd, out->owner, out->group) != 0)
        errno = 0;
    bool ok = fchmod(out->fd, out->mode) == 0 && fsync(out->fd) == 0;
    int saved = errno;
    ok = close(out->fd) == 0 && ok;
    if (ok)
        ok = rename(out->temp, out->final) == 0;
    else
        errno = saved;
    if (!ok) {
        saved = errno;
        unlink(out->temp);
        errno = saved;
    }
    pending_temp[0] = 0;
    return ok ? 0 : fail_file(out->name, strerror(errno));
}

static bool write_all(int fd, const uint8_t *data, size_t length)
{
    while (length > 0) {
        ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= (size_t)n;
    }
    return true;
}

// Writes a whole buffer as the output; returns an exit status.
static int store(const char *name, const uint8_t *data, size_t length)
{
    Output out;
    if (!open_output(name, &out))
        return EXIT_FAILED;
    if (!write_all(out.fd, data, length)) {
        int saved = errno;
        abandon_output(&out);
        return fail_file(name, strerror(saved));
    }
    return commit_output(&out);
}

// ---- Modes ----

static int decode_image(const Options &o)
{
    long length;
    uint8_t *image = load_input(o.input, &length);
    if (!image)
        return EXIT_FAILED;
    uint8_t *data = (uint8_t *)malloc((size_t)o.size + 1);
    if (!data) {
        free(image);
        return fail_file(o.input, "not enough memory for --size");
    }
    int32_t out_size;
    int result = unpack_image(image, (int32_t)length, data, (int32_t)o.size, &out_size);
    free(image);
    int status;
    if (result == CODEC_ERR_WRITE) {
        fprintf(stderr, "pack: %s: the data does not fit in %ld bytes (%d)\n", o.input, o.size,
                result);
        status = EXIT_FAILED;
    } else if (result < 0) {
        status = fail_codec(o.input, result);
    } else {
        status = store(o.output, data, (size_t)out_size);
    }
    free(data);
    return status;
}

// Packs the data loaded from path into an image (the stored form when packing does not
// pay), as --image writes it and as a setup program carries it, with the data's length
// and CRC-32. The image is malloc'd; null after printing why.
static uint8_t *pack_loaded(const char *path, const uint8_t *data, long length, bool best,
                            CarriedClient *packed)
{
    // The stored form needs one byte more than the data; a packed image is never larger.
    uint8_t *image = (uint8_t *)malloc((size_t)length + 1);
    if (!image) {
        fail_file(path, "not enough memory");
        return nullptr;
    }
    (best ? pack_memory_best : pack_memory)(data, (int32_t)length, image, (int32_t)length + 1,
                                            &packed->image_length);
    packed->image = image;
    packed->signature = {nullptr, 0, 0};
    packed->unpacked_length = (int32_t)length;
    packed->crc32 = crc32_update(0, data, (size_t)length);
    return image;
}

// Loads a file and packs it into an image; null after printing why.
static uint8_t *load_packed(const char *path, bool best, CarriedClient *packed)
{
    long length;
    uint8_t *data = load_input(path, &length);
    if (!data)
        return nullptr;
    uint8_t *image = pack_loaded(path, data, length, best, packed);
    free(data);
    return image;
}

static int pack_image(const Options &o)
{
    CarriedClient packed;
    uint8_t *image = load_packed(o.input, o.best, &packed);
    if (!image)
        return EXIT_FAILED;
    int status = store(o.output, image, (size_t)packed.image_length);
    free(image);
    return status;
}

static int fail_carrier(const char *path, int result)
{
    fprintf(stderr, "pack: %s: %s (%d)\n", path, carrier_result_text(result), result);
    return EXIT_FAILED;
}

// Whether the signature found in the signed stub (loaded bytes, before its stub form
// was made) puts it back exactly: then the installed uninstaller is that signed stub.
// A signature that another tool laid out otherwise is not kept.
static bool signature_restores(const uint8_t *loaded, uint32_t loaded_length,
                               const uint8_t *stub, uint32_t stub_length,
                               const StubSignature *signature)
{
    if (signed_stub_length(stub_length, signature) != loaded_length)
        return false;
    uint8_t *restored = (uint8_t *)malloc(loaded_length);
    bool same = restored && sign_stub_form(stub, stub_length, signature, restored) == CARRIER_OK &&
                memcmp(restored, loaded, loaded_length) == 0;
    free(restored);
    return same;
}

// Loads STUB in its stub form: the program without whatever client or signature it
// had. It must be this project's stub or one of its setup programs, which all hold
// SETUP_MARK. The mark is looked for in the stub form, so that a client or a signature
// that another program carries cannot supply it. *signature receives the signature
// that the stub keeps (a signed stub's own, or the one a setup program's record
// keeps), pointing into the returned block. Null after printing why.
static uint8_t *load_stub(const char *path, uint32_t *length, StubSignature *signature)
{
    long loaded;
    uint8_t *stub = load_input(path, &loaded);
    if (!stub)
        return nullptr;
    int result = find_stub_signature(stub, (uint32_t)loaded, signature);
    // The stub as loaded, to check that its own signature restores it.
    uint8_t *as_loaded = nullptr;
    bool own_signature = result == CARRIER_OK && signature->table &&
                         signature->table + signature->length == stub + loaded;
    if (own_signature) {
        as_loaded = (uint8_t *)malloc((size_t)loaded);
        if (as_loaded)
            memcpy(as_loaded, stub, (size_t)loaded);
    }
    if (result == CARRIER_OK)
        result = make_stub_form(stub, (uint32_t)loaded, length);
    if (result == CARRIER_OK && own_signature &&
        !(as_loaded && signature_restores(as_loaded, (uint32_t)loaded, stub, *length, signature))) {
        fprintf(stderr, "pack: %s: its signature is not kept: it does not restore the stub\n",
                path);
        *signature = {nullptr, 0, 0};
    }
    free(as_loaded);
    if (result != CARRIER_OK)
        fail_carrier(path, result);
    else if (!has_setup_mark(stub, *length))
        fail_file(path, "not a Quelmora Chat setup program or stub");
    else
        return stub;
    free(stub);
    return nullptr;
}

// Loads CLIENT and packs it. It must be a Windows program (an executable or a DLL): an
// empty file or other data would give a setup program that installs a broken client.
// Null after printing why.
static uint8_t *load_client(const char *path, bool best, CarriedClient *packed)
{
    long length;
    uint8_t *data = load_input(path, &length);
    if (!data)
        return nullptr;
    uint8_t *image = nullptr;
    if (length == 0)
        fail_file(path, "is empty");
    else if (!is_windows_image(data, (uint32_t)length))
        fail_file(path, "not a Windows executable or DLL");
    else
        image = pack_loaded(path, data, length, best, packed);
    // The version that the installation will register for the client.
    uint16_t v[4];
    if (image && client_file_version(data, (uint32_t)length, v))
        printf("pack: %s: version %u.%u.%u.%u\n", path, v[0], v[1], v[2], v[3]);
    else if (image)
        printf("pack: %s: no version resource (the setup program's version is registered)\n",
               path);
    free(data);
    return image;
}

// --setup: the stub without whatever client or signature it had, then the new client
// in a section of its own. Every input is checked before the output is opened.
static int make_setup(const Options &o)
{
    uint32_t length = 0, setup_size = 0;
    StubSignature signature;
    uint8_t *stub = load_stub(o.input, &length, &signature);
    if (!stub)
        return EXIT_FAILED;
    CarriedClient client;
    uint8_t *image = load_client(o.client, o.best, &client);
    if (!image) {
        free(stub);
        return EXIT_FAILED;
    }
    // The installed uninstaller is then the signed stub.
    client.signature = signature;
    int result = setup_length(stub, length, carried_payload(&client), &setup_size);
    uint8_t *setup = result == CARRIER_OK ? (uint8_t *)malloc(setup_size) : nullptr;
    if (setup)
        result = attach_client(stub, length, &client, setup, setup_size, &setup_size);
    free(stub);
    free(image);
    int status;
    if (result != CARRIER_OK)
        status = fail_carrier(o.input, result);
    else if (!setup)
        status = fail_file(o.output, "not enough memory");
    else
        status = store(o.output, setup, setup_size);
    if (status == 0 && signature.table)
        printf("pack: %s: the uninstaller it installs keeps the stub's signature\n", o.output);
    free(setup);
    return status;
}

static int unpack_transfer(FileTransfer *t)
{
    return unpack_stream(t, file_read, file_write, nullptr);
}

static int pack_transfer(FileTransfer *t) { return pack_stream(t, file_read, file_write); }

static int pack_best_transfer(FileTransfer *t)
{
    return pack_stream_best(t, file_read, file_write);
}

// The bare modes: an engine streams from the input into the output.
static int transfer(const Options &o, int (*engine)(FileTransfer *))
{
    FileTransfer t;
    t.input = open_input(o.input);
    if (t.input < 0)
        return fail_file(o.input, strerror(errno));
    Output out;
    if (!open_output(o.output, &out)) {
        close(t.input);
        return EXIT_FAILED;
    }
    t.output = out.fd;
    errno = 0;
    int result = engine(&t);
    int saved = errno;
    close(t.input);
    if (result < 0) {
        abandon_output(&out);
        if (result != CODEC_ERR_WRITE)
            return fail_codec(o.input, result);
        // A failed write has its own reason (a full disk, say); say it when known.
        return saved ? fail_file(o.output, strerror(saved)) : fail_codec(o.output, result);
    }
    return commit_output(&out);
}

// True when both names lead to one existing file: the input would be replaced by
// its own output.
static bool same_file(const char *a, const char *b)
{
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

int main(int argc, char **argv)
{
    Options o;
    bool help = false;
    int status = parse(argc, argv, &o, &help);
    if (help) {
        fputs(usage, stdout);
        return 0;
    }
    if (status != 0)
        return status;
    // --setup reads the whole stub before it writes, so OUT may be STUB itself.
    if ((!o.setup && same_file(o.input, o.output)) || (o.client && same_file(o.client, o.output)))
        return fail_file(o.output, "is the input file too");
    catch_signals();
    if (o.setup)
        return make_setup(o);
    if (o.decode)
        return o.image ? decode_image(o) : transfer(o, unpack_transfer);
    return o.image ? pack_image(o) : transfer(o, o.best ? pack_best_transfer : pack_transfer);
}
