// Benchmark input: real executables from the machine, concatenated into one buffer.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// A corpus and the files it was cut from.
struct Corpus {
    std::vector<uint8_t> data; // the target size, or less when the machine runs short
    int32_t file_count;        // files that contributed bytes
    int64_t files_total;       // their full sizes added up (the last one may be cut)
    std::string first_path;
    std::string last_path;
};

// Fills corpus with the first target bytes of the regular ELF executables under
// /usr/bin and then /usr/lib, taken whole in sorted path order and cut at the target.
// Symbolic links are neither taken nor followed, so the result depends only on the
// files installed. Returns false when fewer than target bytes were found.
bool build_corpus(size_t target, Corpus *corpus);
