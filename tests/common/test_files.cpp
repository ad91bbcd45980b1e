// Scratch files of a test and whole-file reads and writes.
#include "test_files.h"

#include <stdio.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

std::string scratch_path(const char *name)
{
#ifdef _WIN32
    return std::string(name) + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
#else
    return std::string(name) + "." + std::to_string(getpid()) + ".tmp";
#endif
}

bool write_file(const std::string &path, const Bytes &data)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // An empty vector may give a null data(), so nothing is passed to fwrite and opening the file
    // is enough.
    bool ok = data.empty() || fwrite(data.data(), 1, data.size(), f) == data.size();
    // The close comes first in the test so that it happens even after a short write; it also
    // flushes, so a write error may show only here.
    return fclose(f) == 0 && ok;
}

bool read_file(const std::string &path, Bytes *data)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    // Cleared only after the open, so a missing file leaves the caller's bytes as they were.
    data->clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        data->insert(data->end(), buf, buf + n);
    fclose(f);
    return true;
}

bool file_exists(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (f)
        fclose(f);
    return f != nullptr;
}
