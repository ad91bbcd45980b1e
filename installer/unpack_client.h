// The carried client unpacked into its partial file while its image is read: piece by
// piece, each piece's CRC-32 taken while the piece is in the cache, so that the memory
// it takes is the decoder's and one piece's, whatever the client's size.
#pragma once

#include "atomic_file.h"
#include "carrier.h"

// Results.
enum {
    UNPACK_DONE = 0,
    UNPACK_DAMAGED = -1,      // the image cannot be read or does not unpack to exactly
                              // the recorded client (its length and CRC-32)
    UNPACK_CANNOT_WRITE = -2, // the partial file cannot be written (a full disk)
};

// Unpacks client's image, which the file image_file (a handle) holds from its position
// on, into the partial file f, open and empty: a stored image is copied through, a packed
// one decoded, each in pieces of CODEC_CHUNK bytes. Output beyond the recorded length is
// refused before it is written. UNPACK_DONE with the client whole in f, still to be
// placed; after a failure f is discarded and the log says how many bytes had been
// written.
int unpack_client(const CarriedClient &client, void *image_file, partial_file *f);
