// Packed image container and the memory and file adapters of the codec.
#include "image.h"

#include "pack.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

int32_t memory_read(void *transfer, uint8_t *buffer, int32_t count)
{
    MemoryTransfer *t = (MemoryTransfer *)transfer;
    int32_t left = t->source_length - t->source_position;
    int32_t n = count < left ? count : left;
    if (n <= 0)
        return 0;
    memcpy(buffer, t->source + t->source_position, (size_t)n);
    t->source_position += n;
    return n;
}

// Output that does not fit is refused with a short count, which the engines report
// as CODEC_ERR_WRITE.
int32_t memory_write(void *transfer, const uint8_t *buffer, int32_t count)
{
    MemoryTransfer *t = (MemoryTransfer *)transfer;
    int32_t room = t->destination_capacity - t->destination_position;
    int32_t n = count < room ? count : room;
    if (n <= 0)
        return 0;
    memcpy(t->destination + t->destination_position, buffer, (size_t)n);
    t->destination_position += n;
    return n;
}

int32_t file_read(void *transfer, uint8_t *buffer, int32_t count)
{
    FileTransfer *t = (FileTransfer *)transfer;
#ifdef _WIN32
    return _read(t->input, buffer, (unsigned)count);
#else
    return (int32_t)read(t->input, buffer, (size_t)count);
#endif
}

int32_t file_write(void *transfer, const uint8_t *buffer, int32_t count)
{
    FileTransfer *t = (FileTransfer *)transfer;
#ifdef _WIN32
    return _write(t->output, buffer, (unsigned)count);
#else
    return (int32_t)write(t->output, buffer, (size_t)count);
#endif
}

// The data of a stored image (image_length at least 1). One that does not fit is
// refused whole rather than overrunning the destination.
static int unpack_stored(const uint8_t *image, int32_t image_length, uint8_t *destination,
                         int32_t capacity, int32_t *out_size)
{
    *out_size = 0;
    int32_t length = image_length - 1;
    if (length > capacity)
        return CODEC_ERR_WRITE;
    if (length > 0)
        memcpy(destination, image + 1, (size_t)length);
    *out_size = length;
    return 0;
}

int unpack_image(const uint8_t *image, int32_t image_length, uint8_t *destination,
                 int32_t capacity, int32_t *out_size)
{
    *out_size = 0;
    if (image_length < 1)
        return CODEC_ERR_READ;
    if (image[0] == IMAGE_STORED)
        return unpack_stored(image, image_length, destination, capacity, out_size);
    int result = unpack_buffer(image + 1, image_length - 1, destination, capacity, out_size);
    if (result != CODEC_ERR_WRITE)
        return result;
    // Output that does not fit: through the callbacks it fails only when the chunk that
    // does not fit is handed over, and a fault further on in that chunk comes first.
    MemoryTransfer t = {image, image_length, 1, destination, capacity, 0};
    return unpack_stream(&t, memory_read, memory_write, nullptr);
}

// The result's reason is not wanted here, so a packed image whose data does not fit
// needs no second run through the callbacks, and a program that unpacks only through
// this function carries no callback decoder.
void unpack_memory(const uint8_t *image, int32_t image_length, uint8_t *destination,
                   int32_t capacity, int32_t *out_size)
{
    *out_size = 0;
    if (image_length < 1)
        return;
    if (image[0] == IMAGE_STORED)
        unpack_stored(image, image_length, destination, capacity, out_size);
    else
        unpack_buffer(image + 1, image_length - 1, destination, capacity, out_size);
}

#ifdef _WIN32
static int open_input(const char *path) { return _open(path, _O_RDONLY | _O_BINARY); }
static int open_output(const char *path)
{
    return _open(path, _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
}
static int close_file(int fd) { return _close(fd); }
// rename() does not replace an existing file on Windows.
static bool replace_file(const char *from, const char *to)
{
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}
#else
static int open_input(const char *path) { return open(path, O_RDONLY); }
static int open_output(const char *path) { return open(path, O_RDWR | O_CREAT | O_TRUNC, 0660); }
static int close_file(int fd) { return close(fd); }
static bool replace_file(const char *from, const char *to) { return rename(from, to) == 0; }
#endif

// Runs an engine from one file into another: the input opened read-only, the output
// written to a file of its own beside output_path and moved over it only when
// everything succeeded. A failing close makes the result -1; on any failure the partial
// file is removed and a file that was at output_path stays as it was.
static int transfer_files(const char *input_path, const char *output_path,
                          int (*engine)(FileTransfer *))
{
    FileTransfer t;
    t.input = open_input(input_path);
    if (t.input < 0)
        return -1;
    // Plain C strings: the setup program links this unit and carries no C++ runtime.
    static const char suffix[] = ".partial";
    size_t n = strlen(output_path);
    char *partial = (char *)malloc(n + sizeof suffix);
    if (!partial) {
        close_file(t.input);
        return -1;
    }
    memcpy(partial, output_path, n);
    memcpy(partial + n, suffix, sizeof suffix);
    t.output = open_output(partial);
    if (t.output < 0) {
        close_file(t.input);
        free(partial);
        return -1;
    }
    int result = engine(&t);
    if (close_file(t.input) != 0)
        result = -1;
    if (close_file(t.output) != 0)
        result = -1;
    if (result == 0 && !replace_file(partial, output_path))
        result = -1;
    if (result < 0)
        remove(partial);
    free(partial);
    return result;
}

static int unpack_files(FileTransfer *t)
{
    return unpack_stream(t, file_read, file_write, nullptr);
}

static int pack_files(FileTransfer *t) { return pack_stream(t, file_read, file_write); }

int unpack_file(const char *input_path, const char *output_path)
{
    return transfer_files(input_path, output_path, unpack_files);
}

int pack_file(const char *input_path, const char *output_path)
{
    return transfer_files(input_path, output_path, pack_files);
}

typedef int (*pack_engine)(void *user, read_callback read, write_callback write);

static void pack_memory_with(pack_engine engine, const uint8_t *source, int32_t source_length,
                             uint8_t *destination, int32_t capacity, int32_t *out_size)
{
    MemoryTransfer t = {source, source_length, 0, destination, capacity, 1};
    int result = engine(&t, memory_read, memory_write);
    if (result == 0 && (int64_t)t.destination_position <= (int64_t)source_length + 1) {
        destination[0] = IMAGE_PACKED;
        *out_size = t.destination_position;
        return;
    }
    // Packing failed or did not pay: the stored form, when it fits.
    if (source_length < 0 || (int64_t)capacity < (int64_t)source_length + 1) {
        *out_size = 0;
        return;
    }
    destination[0] = IMAGE_STORED;
    if (source_length > 0)
        memcpy(destination + 1, source, (size_t)source_length);
    *out_size = source_length + 1;
}

void pack_memory(const uint8_t *source, int32_t source_length, uint8_t *destination,
                 int32_t capacity, int32_t *out_size)
{
    pack_memory_with(pack_stream, source, source_length, destination, capacity, out_size);
}

void pack_memory_best(const uint8_t *source, int32_t source_length, uint8_t *destination,
                      int32_t capacity, int32_t *out_size)
{
    pack_memory_with(pack_stream_best, source, source_length, destination, capacity, out_size);
}
