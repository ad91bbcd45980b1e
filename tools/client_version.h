// The file version that a Windows program's version resource states, read from the
// program's bytes on any machine: the pack tool shows what the installation will
// register as the client's version.
//
// Used by: the pack tool (pack.cpp) and its tests.
#pragma once

#include <stdint.h>

// The four parts of the fixed file version (major, minor, build, revision) of the
// first version resource of the program in length bytes (32- or 64-bit). False when the
// program has no such resource or a field lies outside the bytes.
bool client_file_version(const uint8_t *program, uint32_t length, uint16_t version[4]);
