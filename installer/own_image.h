// The running program's own client and its own stub: the client it carries, found in
// the image the loader mapped, and its file without that client, for a copy of the
// program that carries nothing (an uninstaller, say).
#pragma once

#include <stdint.h>

#include "carrier.h"

// Finds the client that the running program carries. CARRIER_OK with *client pointing
// into the program's mapped image (valid for the life of the process), or a negative
// CARRIER_ result: CARRIER_ERR_NO_CLIENT for a stub, CARRIER_ERR_RECORD for a damaged
// record.
int find_own_client(CarriedClient *client);

// Reads the running program's file and returns its stub form: the same program without
// its client and without a signature, with its headers and checksum made to match.
// CARRIER_OK with *stub a heap block (malloc) of *length bytes that the caller frees
// and may write anywhere; CARRIER_ERR_READ when the file cannot be read, or another
// negative CARRIER_ result. For a program that carries no client the stub is its file
// as it is (without a signature). For example, an uninstaller beside the installation:
//
//     uint8_t *stub;
//     uint32_t length;
//     if (read_own_stub(&stub, &length) == CARRIER_OK) {
//         ... write the length bytes at stub to the uninstaller's path ...
//         free(stub);
//     }
int read_own_stub(uint8_t **stub, uint32_t *length);
