// The client that a setup program carries, and the program file around it: where the
// client lives, how it is found and checked, and how a program gains or loses it.
//
// The client travels in a section of its own, CARRIER_SECTION, the last section of the
// program and the last data of its file. An Authenticode signature, when there is one,
// is appended after it (the certificate table that the security directory names) and
// covers it. The loader maps the section with the rest of the program, so the running
// program finds its client in its own image; the file without the section (and without
// a signature) is the stub, the same program carrying nothing.
//
// The section holds one record:
//
//   offset  size  field
//   0       8     CARRIER_MAGIC
//   8       4     length of the packed image, at least 1 (little-endian, as all fields)
//   12      4     length of the client executable the image unpacks to
//   16      4     CRC-32 of the client executable
//   20      n     the packed image (one header byte, then the data or a DEFLATE stream)
//
// and, when the setup program was made from a signed stub, the stub's signature after
// the image, so that the installation writes an uninstaller that is the signed stub
// byte for byte:
//
//   20+n    4     the signed stub's checksum field
//   24+n    4     length s of its certificate table, at least 8
//   28+n    s     the certificate table (the stub's last data, at its stub form's end)
//
// The readers take a file (or a mapped image) of any content: every offset is checked
// against the bytes at hand before it is used. The bytes at hand may be the whole file or
// only its first bytes (its head, with the whole file's length beside it): the headers
// and the record's fields are read from the head, and the places they name are checked
// against the file's length, so that a program's layout and its client's record are
// checked, and its stub form made, without the client's image at hand.
#pragma once

#include <stdint.h>

#define CARRIER_SECTION ".client"
#define CARRIER_MAGIC "CHATIMG1"

enum {
    CARRIER_MAGIC_SIZE = 8,
    CARRIER_IMAGE_LENGTH = 8,  // where the record's fields are, as in the table above
    CARRIER_UNPACKED_LENGTH = 12,
    CARRIER_CRC = 16,
    CARRIER_RECORD_HEADER = 20,  // the fields before the image
    CARRIER_SIGNATURE_HEADER = 8,  // the fields before a kept certificate table
    CARRIER_SIGNATURE_MAX = 1 << 20,  // the longest certificate table kept
    // The section's flags: initialised data, readable (and nothing else).
    CARRIER_SECTION_FLAGS = 0x40000040,
};

// Results of the readers and editors.
enum {
    CARRIER_OK = 0,
    CARRIER_ERR_NOT_PROGRAM = -1,  // not a 32-bit Windows program, or its headers are cut short
    CARRIER_ERR_LAYOUT = -2,       // a section, the signature or a header field lies outside
                                   // the file or out of its place
    CARRIER_ERR_NO_CLIENT = -3,    // the program carries no client
    CARRIER_ERR_RECORD = -4,       // the client's record is damaged
    CARRIER_ERR_NO_ROOM = -5,      // the headers have no room for one more section
    CARRIER_ERR_TOO_LARGE = -6,    // the result would exceed the buffer or 2 GiB
    CARRIER_ERR_READ = -7,         // the program's file cannot be read
};

// Every setup program and stub holds SETUP_MARK in its data (it looks for the mark in
// the files it would remove, has_setup_mark, which keeps it there): it tells this
// project's setup programs from any other file, whatever their version. The pack tool
// takes only such a stub, and a setup program removes only such files from the
// temporary folder.
#define SETUP_MARK "QuelmoraChat setup program"

// Whether the bytes hold SETUP_MARK.
bool has_setup_mark(const uint8_t *p, uint32_t length);

// Whether the bytes begin as a Windows image of any kind (an executable or a DLL, for
// any machine): "MZ", and the "PE" signature where the DOS header says.
bool is_windows_image(const uint8_t *p, uint32_t length);

// One line saying what a result means.
const char *carrier_result_text(int result);

// The signature of a signed stub: its certificate table and the checksum field that
// the signing gave it. No table (null, length 0) for an unsigned stub.
struct StubSignature {
    const uint8_t *table;
    uint32_t length;
    uint32_t checksum;
};

// The carried client, inside the bytes it was found in.
struct CarriedClient {
    const uint8_t *image;      // the packed image; null when it is not all at hand (the
                               // head readers), to be read at image_offset
    int32_t image_length;      // its bytes, at least 1
    int32_t unpacked_length;   // bytes of the client executable
    uint32_t crc32;            // CRC-32 of the client executable
    StubSignature signature;   // the stub's, kept after the image; none when unsigned or
                               // not at hand (the head readers: see kept_length)
    uint32_t image_offset;     // where the image starts: from the start of the file, or of
                               // the mapped image
    uint32_t kept_length;      // the record's bytes after the image: a kept signature
                               // (read_kept_signature), or 0
};

// The kept signature in the length bytes that follow the image in a record (the
// client's kept_length): none for 0 bytes, else the fields must fill them exactly.
// CARRIER_OK, or CARRIER_ERR_RECORD. Points into kept.
int read_kept_signature(const uint8_t *kept, uint32_t length, StubSignature *signature);

// The bytes of a record after its header: the image, and the kept signature.
uint32_t carried_payload(const CarriedClient *client);

// How the bytes are laid out: a file as stored, or an image as the loader mapped it
// (sections at their virtual addresses, bounded by the headers' image size).
enum CarrierView { CARRIER_FILE, CARRIER_MAPPED };

// Finds the client in a program of length bytes. CARRIER_OK with *client filled in, or
// a negative result (CARRIER_ERR_NO_CLIENT for a stub).
int find_carried_client(const uint8_t *program, uint32_t length, CarrierView view,
                        CarriedClient *client);

// Turns the program file in buffer into its stub form, in place: without its client and
// without a signature, with the header fields that describe them and the checksum put
// back. A stub stays as it is. *stub_length receives the stub's length (never more than
// length).
int make_stub_form(uint8_t *buffer, uint32_t length, uint32_t *stub_length);

// The same readers on the first head_length bytes of a program file of file_length bytes
// (head_length at most file_length): the fields they read must lie in the head, and the
// places the fields name are checked against the file's length. Given a head of the
// length that carrier_head_needed answers, each gives the whole file's result; a shorter
// head reads as a file cut short there.
//
// How many of the file's first bytes the two below need: the stub (the bytes before the
// client's section) and the record's fields and the image's header byte after it, as
// the headers say; at most file_length. CARRIER_ERR_NO_CLIENT for a stub. The headers
// must be at hand: head may also be the image that the loader mapped from the file, whose
// headers are the file's.
int carrier_head_needed(const uint8_t *head, uint32_t head_length, uint32_t file_length,
                        uint32_t *needed);
// find_carried_client in a file; the image is at hand only when the whole of it is in
// the head.
int find_client_in_head(const uint8_t *head, uint32_t head_length, uint32_t file_length,
                        CarriedClient *client);
// make_stub_form in a file: the stub form is made in the head, which must hold the stub.
int make_stub_form_in_head(uint8_t *head, uint32_t head_length, uint32_t file_length,
                           uint32_t *stub_length);

// The length of the setup program that attach_client makes from a stub form of
// stub_length bytes and a record whose header is followed by payload_length bytes
// (carried_payload); CARRIER_OK or a negative result.
int setup_length(const uint8_t *stub, uint32_t stub_length, uint32_t payload_length,
                 uint32_t *length);

// The signature that a program file keeps for its stub: a signed stub's own (its
// certificate table and checksum field), or the one that a setup program's record
// keeps; none for an unsigned stub or a setup program made from one. Points into
// program; read it before make_stub_form changes the headers. CARRIER_OK or a negative
// result.
int find_stub_signature(const uint8_t *program, uint32_t length, StubSignature *signature);

// The stub signed: the stub form (stub_length bytes) with the signature's table after
// it, the security directory naming it and the signed checksum field, written into
// out (signed_stub_length's answer of bytes; out may be stub itself, grown to that).
// Without a table, the stub form as it is.
uint32_t signed_stub_length(uint32_t stub_length, const StubSignature *signature);
int sign_stub_form(const uint8_t *stub, uint32_t stub_length, const StubSignature *signature,
                   uint8_t *out);

// Writes into out the setup program made of the stub (in stub form) and the client:
// the stub's bytes, zeros up to a page boundary (or the file alignment, when larger),
// then the client's section; the
// headers gain the section and a new checksum. capacity must hold setup_length's answer.
int attach_client(const uint8_t *stub, uint32_t stub_length, const CarriedClient *client,
                  uint8_t *out, uint32_t capacity, uint32_t *out_length);
