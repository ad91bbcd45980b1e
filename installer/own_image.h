// The running program's own client and its own stub: whether it carries a client, from
// the image the loader mapped; and, for an installation, the client's record and the
// stub form read together from its file, so that the same bytes decide both, with the
// client's image read from the file afterwards, in order and in pieces.
#pragma once

#include <stdint.h>

#include "carrier.h"

// Finds the client that the running program carries. CARRIER_OK with *client pointing
// into the program's mapped image (valid for the life of the process), or a negative
// CARRIER_ result: CARRIER_ERR_NO_CLIENT for a stub, CARRIER_ERR_RECORD for a damaged
// record.
int find_own_client(CarriedClient *client);

// The running program's file, open for reading: its stub form (the same program without
// its client and without a signature, with its headers and checksum made to match, as
// an uninstaller needs it), made from the bytes before the client alone, and the client's
// record, checked against the headers and the file's length. Memory for the stub's bytes
// only: the image stays in the file, whose position is the image's first byte.
struct OwnProgram {
    void *file;             // the file's handle, at the image
    uint8_t *stub;          // the stub form, stub_length bytes (malloc); signed with the
                            // signature that the record keeps, when it keeps one: the
                            // stub as it was released, which the uninstaller is
    uint32_t stub_length;
    CarriedClient client;   // image is null: the image is in the file at image_offset
};

// Opens the program's file and reads its headers, then the stub and the record: the
// reads that the headers name, never the image. CARRIER_OK, or CARRIER_ERR_READ when the
// file cannot be read, or the negative CARRIER_ result that makes the file unfit to
// install from (a layout the stub cannot be cut from, appended bytes, a damaged record,
// no client): then nothing is held. After CARRIER_OK the caller calls close_own_program.
int open_own_program(OwnProgram *program);
void close_own_program(OwnProgram *program);
