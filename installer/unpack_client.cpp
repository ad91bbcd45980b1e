// Unpacking the carried client into its partial file, its CRC-32 taken on the way.
#include "unpack_client.h"

#include <windows.h>

#include "codec.h"
#include "crc32.h"
#include "image.h"
#include "log.h"

namespace {

// Both ends of one unpacking, as the decoder's one user pointer: the file the image
// comes from and the file it goes to, with what was written so far.
struct ClientTransfer {
    HANDLE image;        // at the image's next byte
    uint32_t image_left; // bytes of the image not yet read
    partial_file *file;
    int32_t length;      // the recorded length of the client
    int32_t written;     // bytes written to the file so far
    uint32_t crc;        // their CRC-32
    bool write_failed;   // the file refused a piece (and is discarded)
};

// The image's next bytes, at most count: 0 at its end, -1 when the file cannot give
// them (a file that ends before its image is as unreadable as one that fails).
int32_t read_image(void *user, uint8_t *buffer, int32_t count)
{
    ClientTransfer *t = (ClientTransfer *)user;
    DWORD want = (uint32_t)count < t->image_left ? (uint32_t)count : t->image_left, got = 0;
    if (want == 0)
        return 0;
    if (!ReadFile(t->image, buffer, want, &got, nullptr) || got == 0)
        return -1;
    t->image_left -= got;
    return (int32_t)got;
}

// Takes a piece of the client: into its CRC while it is in the cache, then into the
// file. A piece past the recorded length is damage, refused before it reaches the disk.
int32_t write_piece(void *user, const uint8_t *piece, int32_t count)
{
    ClientTransfer *t = (ClientTransfer *)user;
    if (count > t->length - t->written)
        return 0;
    t->crc = crc32_update(t->crc, piece, (size_t)count);
    if (partial_write(t->file, piece, (size_t)count) != FILE_DONE) {
        t->write_failed = true;
        return 0;
    }
    t->written += count;
    return count;
}

// A stored image's data, copied through in pieces: 0 or a negative codec result.
int copy_stored(ClientTransfer *t)
{
    uint8_t piece[CODEC_CHUNK];
    for (;;) {
        int32_t n = read_image(t, piece, CODEC_CHUNK);
        if (n <= 0)
            return n == 0 ? CODEC_OK : CODEC_ERR_READ;
        if (write_piece(t, piece, n) != n)
            return CODEC_ERR_WRITE;
    }
}

}  // namespace

int unpack_client(const CarriedClient &client, void *image_file, partial_file *f)
{
    ClientTransfer t = {};
    t.image = (HANDLE)image_file;
    t.image_left = (uint32_t)client.image_length;
    t.file = f;
    t.length = client.unpacked_length;
    uint8_t kind = 0;
    int result = read_image(&t, &kind, 1) == 1 ? CODEC_OK : CODEC_ERR_READ;
    if (result == CODEC_OK)
        result = kind == IMAGE_STORED ? copy_stored(&t)
                                      : unpack_stream(&t, read_image, write_piece, nullptr);
    // A damaged image must not become a broken chat.exe reported as installed.
    if (result == CODEC_OK && t.written == t.length && t.crc == client.crc32)
        return UNPACK_DONE;
    if (t.write_failed)
        return UNPACK_CANNOT_WRITE;
    log_printf("error: install : the carried client is damaged (result %d, %ld of %ld bytes "
               "written)\n",
               result, (long)t.written, (long)t.length);
    partial_discard(f);
    return UNPACK_DAMAGED;
}
