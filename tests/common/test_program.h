// Small 32-bit Windows programs made for the carrier and pack tests: the field offsets of
// their headers, little-endian field access, and the setup program or signed copy made
// from them, so that both tests read and spoil the same layout.
#pragma once

#include <stdint.h>

#include "carrier.h"
#include "test_files.h"

// Little-endian fields of a program file, as the headers store them.
void put16(Bytes &b, size_t at, uint32_t v);
void put32(Bytes &b, size_t at, uint32_t v);
uint32_t get32(const Bytes &b, size_t at);

// Where the fields of a program made by stub_program are.
enum {
    PE = 0x80,
    SECTION_COUNT = PE + 6,
    OPTIONAL = PE + 24,
    IMAGE_SIZE = OPTIONAL + 56,
    CHECKSUM = OPTIONAL + 64,
    SECURITY = OPTIONAL + 96 + 4 * 8,
    TABLE = OPTIONAL + 224,
    HEADERS = 0x400,
};

// A 32-bit program of two sections as a linker lays it out: headers of 0x400 bytes,
// file alignment 0x200, section alignment 0x1000, with its checksum, and no client (a
// stub, in the carrier's terms). characteristics goes into the file header, so that a
// program can stand for an executable or a DLL (0 leaves the field empty: the carrier
// does not read it); marked puts SETUP_MARK into the data section, as this project's stub
// holds it; seed varies the contents of the sections, so that the tests can make
// programs that differ.
Bytes stub_program(uint16_t characteristics = 0, bool marked = false, int seed = 0);

// The setup program made of the stub and the client by the carrier code itself, checked
// to succeed: what the tests compare the code under test with, or feed it.
Bytes setup_program(const Bytes &stub, const CarriedClient &client);

// A signature as a signing tool appends it: the certificate table at the end, named by
// the security directory, with the checksum not updated (the tests do not check it).
Bytes signed_copy(const Bytes &file);
