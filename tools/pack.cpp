// pack: produce and inspect packed payloads from the command line.
//
//   pack IN OUT                           compress IN into a bare raw DEFLATE stream
//   pack --image IN OUT                   make a packed image of IN (header byte + stream,
//                                         or the stored form when packing does not pay)
//   pack -d IN OUT                        decode the bare stream in IN into OUT
//   pack -d --image --size N IN OUT       unpack the packed image in IN (data of at most
//                                         N bytes) into OUT
//
// On failure it prints one line naming the file and the reason on standard error, exits
// with status 1 and leaves no output file.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "image.h"

static const char usage[] =
    "usage: pack IN OUT\n"
    "       pack --image IN OUT\n"
    "       pack -d IN OUT\n"
    "       pack -d --image --size N IN OUT\n"
    "\n"
    "Without -d, pack compresses IN into OUT as a bare raw DEFLATE stream, or with\n"
    "--image as a packed image (kept stored when packing does not make it smaller).\n"
    "\n"
    "  -d            decode: IN holds a bare raw DEFLATE stream, OUT receives the data\n"
    "  --image       IN holds a packed image: one header byte (0 stored, anything else\n"
    "                packed) followed by the data or a raw DEFLATE stream\n"
    "  --size N      room for the unpacked data of an image, in bytes (required with\n"
    "                -d --image: the image does not record its unpacked length)\n"
    "  --help        show this text\n"
    "\n"
    "On failure pack prints one line naming the file and the reason, exits with status 1\n"
    "and leaves no output file.\n";

struct Options {
    bool decode = false;
    bool image = false;
    long size = -1;
    const char *input = nullptr;
    const char *output = nullptr;
};

static int fail_usage(const char *why)
{
    fprintf(stderr, "pack: %s\n%s", why, usage);
    return 2;
}

static int fail_file(const char *path, const char *why)
{
    fprintf(stderr, "pack: %s: %s\n", path, why);
    return 1;
}

static int fail_codec(const char *path, int result)
{
    fprintf(stderr, "pack: %s: %s (%d)\n", path, codec_result_text(result), result);
    return 1;
}

// Returns 0 when the arguments make sense, else an exit status after printing why.
static int parse(int argc, char **argv, Options *o, bool *help)
{
    const char *files[2];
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
        } else if (strcmp(a, "--size") == 0) {
            if (++i == argc)
                return fail_usage("--size needs a number");
            char *end;
            errno = 0;
            o->size = strtol(argv[i], &end, 10);
            if (errno || *end || end == argv[i] || o->size < 0 || o->size > 0x7fffffffL)
                return fail_usage("--size needs a number from 0 to 2147483647");
        } else if (a[0] == '-' && a[1] != 0) {
            fprintf(stderr, "pack: unknown option %s\n", a);
            return 2;
        } else if (nfiles < 2) {
            files[nfiles++] = a;
        } else {
            return fail_usage("too many file names");
        }
    }
    if (nfiles != 2)
        return fail_usage("needs an input and an output file");
    if (o->decode && o->image != (o->size >= 0))
        return fail_usage("-d --image needs --size, and --size needs --image");
    if (!o->decode && o->size >= 0)
        return fail_usage("--size is for decoding an image (-d --image)");
    o->input = files[0];
    o->output = files[1];
    return 0;
}

// Reads a whole file into memory (malloc); null with errno set on failure.
static uint8_t *load(const char *path, long *length)
{
    *length = -1;
    FILE *f = fopen(path, "rb");
    if (!f)
        return nullptr;
    uint8_t *data = nullptr;
    long n = -1;
    // Lengths are signed 32-bit, and an image needs one byte more than its data.
    if (fseek(f, 0, SEEK_END) == 0 && (n = ftell(f)) >= 0 && n < 0x7fffffffL &&
        fseek(f, 0, SEEK_SET) == 0) {
        data = (uint8_t *)malloc((size_t)n + 1);
        if (data && fread(data, 1, (size_t)n, f) != (size_t)n) {
            free(data);
            data = nullptr;
        }
    }
    int saved = errno;
    fclose(f);
    errno = saved;
    *length = n;
    return data;
}

// Writes data to a new file; on failure removes it.
static bool store(const char *path, const uint8_t *data, size_t length)
{
    FILE *f = fopen(path, "wb");
    if (!f)
        return false;
    bool ok = fwrite(data, 1, length, f) == length;
    int saved = errno;
    ok = (fclose(f) == 0) && ok;
    if (!ok) {
        remove(path);
        errno = saved;
    }
    return ok;
}

// True when both names lead to one existing file: writing the output would destroy
// the input before it is read.
static bool same_file(const char *a, const char *b)
{
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Checks that the output can be created, so that a failure names the right file.
// An existing file is left as it is.
static bool can_create(const char *path)
{
    FILE *f = fopen(path, "rb+");
    if (f) {
        fclose(f);
        return true;
    }
    f = fopen(path, "wb");
    if (!f)
        return false;
    fclose(f);
    remove(path);
    return true;
}

static int decode_image(const Options &o)
{
    long length;
    uint8_t *image = load(o.input, &length);
    if (!image)
        return fail_file(o.input, length >= 0x7fffffffL ? "too large" : strerror(errno));
    uint8_t *data = (uint8_t *)malloc((size_t)o.size + 1);
    if (!data) {
        free(image);
        return fail_file(o.input, "not enough memory for --size");
    }
    int32_t out_size;
    int result = unpack_image(image, (int32_t)length, data, (int32_t)o.size, &out_size);
    free(image);
    int status = 0;
    if (result == CODEC_ERR_WRITE) {
        fprintf(stderr, "pack: %s: the data does not fit in %ld bytes (%d)\n", o.input, o.size,
                result);
        status = 1;
    } else if (result < 0) {
        status = fail_codec(o.input, result);
    } else if (!store(o.output, data, (size_t)out_size)) {
        status = fail_file(o.output, strerror(errno));
    }
    free(data);
    return status;
}

// Runs unpack_file or pack_file after checking both files, so that a failure to open
// names the right one.
static int transfer_file(const Options &o, int (*transfer)(const char *, const char *))
{
    FILE *f = fopen(o.input, "rb");
    if (!f)
        return fail_file(o.input, strerror(errno));
    fclose(f);
    if (!can_create(o.output))
        return fail_file(o.output, strerror(errno));
    int result = transfer(o.input, o.output);
    if (result < 0)
        return fail_codec(result == CODEC_ERR_WRITE ? o.output : o.input, result);
    return 0;
}

static int pack_image(const Options &o)
{
    long length;
    uint8_t *data = load(o.input, &length);
    if (!data)
        return fail_file(o.input, length >= 0x7fffffffL ? "too large" : strerror(errno));
    // The stored form needs one byte more than the data; a packed image is never larger.
    uint8_t *image = (uint8_t *)malloc((size_t)length + 1);
    if (!image) {
        free(data);
        return fail_file(o.input, "not enough memory");
    }
    int32_t size;
    pack_memory(data, (int32_t)length, image, (int32_t)length + 1, &size);
    free(data);
    int status = store(o.output, image, (size_t)size) ? 0 : fail_file(o.output, strerror(errno));
    free(image);
    return status;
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
    if (same_file(o.input, o.output))
        return fail_file(o.output, "is the input file too");
    if (o.decode)
        return o.image ? decode_image(o) : transfer_file(o, unpack_file);
    return o.image ? pack_image(o) : transfer_file(o, pack_file);
}
