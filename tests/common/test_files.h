// Files for tests: scratch names and whole-file reads and writes of byte vectors.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// A scratch file name in the current directory, unique to this process; the test
// removes the file.
std::string scratch_path(const char *name);
bool write_file(const std::string &path, const Bytes &data);
bool read_file(const std::string &path, Bytes *data);
bool file_exists(const std::string &path);
