// The running program's own client and its own stub: whether it carries a client, from
// the image the loader mapped; and, for an installation, the client and the stub form
// read together from its file, so that the same bytes decide both.
#pragma once

#include <stdint.h>

#include "carrier.h"

// Finds the client that the running program carries. CARRIER_OK with *client pointing
// into the program's mapped image (valid for the life of the process), or a negative
// CARRIER_ result: CARRIER_ERR_NO_CLIENT for a stub, CARRIER_ERR_RECORD for a damaged
// record.
int find_own_client(CarriedClient *client);

// The running program's file, read once: the client it carries and its stub form (the
// same program without its client and without a signature, with its headers and
// checksum made to match, as an uninstaller needs it).
struct OwnProgram {
    uint8_t *file;          // the file's bytes (malloc); the stub form is its first
                            // stub_length bytes
    uint32_t stub_length;
    CarriedClient client;   // points into file, after the stub
};

// Reads the program's file and finds both in it. CARRIER_OK, or CARRIER_ERR_READ when
// the file cannot be read, or the negative CARRIER_ result that makes the file unfit to
// install from (a layout the stub cannot be cut from, appended bytes, a damaged
// record, no client): then nothing is held. After CARRIER_OK the caller calls
// free_own_program.
int read_own_program(OwnProgram *program);
void free_own_program(OwnProgram *program);
