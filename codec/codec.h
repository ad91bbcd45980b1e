// The packed data codec: raw DEFLATE streams (RFC 1951) moved through a pair of
// callbacks, so one engine serves memory buffers and files alike.
#pragma once

#include <stdint.h>

// Input and output travel in chunks of this many bytes.
enum { CODEC_CHUNK = 32768 };

// Results shared by every codec operation: 0 for success, or one of these.
enum {
    CODEC_OK = 0,
    CODEC_ERR_READ = -1,            // input callback failed or input ran out
    CODEC_ERR_WRITE = -2,           // output callback took another count than it was given
    CODEC_ERR_MEMORY = -3,          // scratch storage cannot be had
    CODEC_ERR_BLOCK_TYPE = -4,      // block type 3
    CODEC_ERR_STORED_LENGTH = -5,   // stored block length and its complement disagree
    CODEC_ERR_TREE_FULL = -6,       // a decode tree needed more interior nodes than it has
    CODEC_ERR_CODE_CLASH = -7,      // two codes end on the same tree slot
    CODEC_ERR_BAD_CODE = -8,        // the bits read lead to an empty tree slot
    CODEC_ERR_NO_PREVIOUS = -9,     // code-length symbol 16 with no previous length
    CODEC_ERR_LENGTHS_OVERRUN = -10, // a run of code lengths goes past the declared number
    CODEC_ERR_BAD_LENGTH = -11,     // length symbol 284 with extra value 31
    CODEC_ERR_DISTANCE = -12,       // a distance reaches back before the stream's first byte
};

// Places 1 to count bytes at the start of buffer and returns how many; 0 means no more
// input, a negative result a failure. Returning more than count breaks the contract and
// is taken as a failed read.
typedef int32_t (*read_callback)(void *user, uint8_t *buffer, int32_t count);

// Takes count bytes from buffer and returns how many it took; anything but count is a
// failure.
typedef int32_t (*write_callback)(void *user, const uint8_t *buffer, int32_t count);

// The input that the decoder held but did not consume when the final block ended.
struct UnpackRemainder {
    int32_t count;
    uint8_t data[CODEC_CHUNK];
};

// Decodes one raw DEFLATE stream from its first bit to the end of its final block.
// remainder may be null. Returns 0 or a negative codec result.
int unpack_stream(void *user, read_callback read, write_callback write,
                  UnpackRemainder *remainder);

// Decodes one raw DEFLATE stream that is in memory as a whole (length bytes) into
// destination. out_size receives the output length, or 0 on failure. The result is
// unpack_stream's on the same stream, except for output that does not fit the capacity:
// that is CODEC_ERR_WRITE at once, where unpack_stream may meet another fault before it
// hands over the chunk that does not fit. Destination bytes past out_size are not kept:
// they may be used as scratch.
int unpack_buffer(const uint8_t *stream, int32_t length, uint8_t *destination, int32_t capacity,
                  int32_t *out_size);

// Compresses everything that read delivers into one raw DEFLATE stream. Returns 0 or a
// negative codec result.
int pack_stream(void *user, read_callback read, write_callback write);

// pack_stream's best mode: a smaller stream, more slowly, for data packed once and
// unpacked often. Its output is a valid stream of its own, not pack_stream's. Its
// working storage (about 11 MiB) comes from the heap: CODEC_ERR_MEMORY without it.
int pack_stream_best(void *user, read_callback read, write_callback write);

// A short description of a codec result, for messages ("corrupt stream: ...").
const char *codec_result_text(int result);
