// Benchmark input: real files from the machine, concatenated into one buffer.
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

// Fills corpus with data of other kinds: the first half with shared libraries under
// /usr/lib (ELF files named .so, up to a sixteenth of that half each), the next quarter
// with C headers under /usr/include (up to 64 KiB each), the last with plain text under
// /usr/share/doc (no compressed files, up to 64 KiB each), all in path order. Returns
// false when the machine runs short.
bool build_other_corpus(size_t target, Corpus *corpus);
