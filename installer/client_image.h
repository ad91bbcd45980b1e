// The client executable that the setup program carries, as a packed image (a header
// byte and a raw DEFLATE stream), with what is known of the data it unpacks to. The
// build generates the definitions from the client executable.
#pragma once

#include <stdint.h>

extern const uint8_t client_image[];
extern const int32_t client_image_length;     // bytes of client_image
extern const int32_t client_unpacked_length;  // bytes of the client executable
extern const uint32_t client_crc32;           // CRC-32 of the client executable
