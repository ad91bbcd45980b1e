// The packed image container and the adapters that bind the codec engines to memory
// buffers and to files.
//
// A packed image is one header byte, 0 for stored data or anything else for a raw
// DEFLATE stream, followed by the data or the stream. It records neither the unpacked
// length nor a checksum: whoever unpacks it must know how much room the data needs.
// Files written and read by the file adapters carry the bare stream, with no header.
//
// Used by: the pack tool (the memory adapters and the file callbacks) and the codec's
// tests and benchmarks. The setup program unpacks through unpack_stream's callbacks
// into its file (installer/unpack_client.h) and calls none of it but IMAGE_STORED.
// pack_file and unpack_file are the file adapters' whole-file form, called only by the
// codec's tests.
#pragma once

#include "codec.h"

enum { IMAGE_STORED = 0, IMAGE_PACKED = 1 };

// Behind memory_read and memory_write.
struct MemoryTransfer {
    const uint8_t *source;
    int32_t source_length;
    int32_t source_position;
    uint8_t *destination;
    int32_t destination_capacity;
    int32_t destination_position;
};

// Behind file_read and file_write.
struct FileTransfer {
    int input;
    int output;
};

int32_t memory_read(void *transfer, uint8_t *buffer, int32_t count);
int32_t memory_write(void *transfer, const uint8_t *buffer, int32_t count);
int32_t file_read(void *transfer, uint8_t *buffer, int32_t count);
int32_t file_write(void *transfer, const uint8_t *buffer, int32_t count);

// Restores the data of an image into destination. out_size receives its length, or 0
// when the image cannot be unpacked or its data does not fit the capacity; the
// destination then holds nothing usable.
void unpack_memory(const uint8_t *image, int32_t image_length, uint8_t *destination,
                   int32_t capacity, int32_t *out_size);

// unpack_memory that also tells why it failed: 0 or a negative codec result
// (CODEC_ERR_WRITE when the data does not fit the capacity).
int unpack_image(const uint8_t *image, int32_t image_length, uint8_t *destination,
                 int32_t capacity, int32_t *out_size);

// Decodes the bare stream in input_path into output_path. Returns 0, -1 when a file
// cannot be opened, closed or put in place, or the decoder's negative result. The
// output is written beside output_path (as output_path + ".partial") and takes its
// place only on success: a failure leaves no new file and an existing one unchanged.
int unpack_file(const char *input_path, const char *output_path);

// Builds an image of the source in destination: packed, or stored when packing does not
// pay (a stream exactly as long as the data stays packed). out_size receives the image
// length, or 0 when the capacity cannot hold even the stored form (source length + 1).
void pack_memory(const uint8_t *source, int32_t source_length, uint8_t *destination,
                 int32_t capacity, int32_t *out_size);

// pack_memory with the compressor's best mode (pack_stream_best).
void pack_memory_best(const uint8_t *source, int32_t source_length, uint8_t *destination,
                      int32_t capacity, int32_t *out_size);

// Compresses input_path into output_path as a bare stream. Returns 0, -1 when a file
// cannot be opened, closed or put in place, or the compressor's negative result; like
// unpack_file, a failure leaves no new file and an existing one unchanged.
int pack_file(const char *input_path, const char *output_path);
