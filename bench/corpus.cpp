// Builds the benchmark corpora by walking files that the machine has installed.
#include "corpus.h"

#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

// One directory entry that the walk may visit. The sort key of a directory ends in '/',
// so that a depth-first walk in key order yields full paths in plain byte order.
struct WalkEntry {
    std::string key;
    std::string path;
    bool directory;
    mode_t mode;
    off_t size;
};

static bool entry_before(const WalkEntry &a, const WalkEntry &b)
{
    return a.key < b.key;
}

// The regular files and real directories of dir, in walk order. lstat keeps symbolic
// links out of both kinds. An unreadable directory lists as empty.
static std::vector<WalkEntry> list_directory(const std::string &dir)
{
    std::vector<WalkEntry> entries;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return entries;
    while (struct dirent *e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
            continue;
        WalkEntry w;
        w.path = dir + "/" + e->d_name;
        struct stat st;
        if (lstat(w.path.c_str(), &st) != 0)
            continue;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            continue;
        w.directory = S_ISDIR(st.st_mode);
        w.key = std::string(e->d_name) + (w.directory ? "/" : "");
        w.mode = st.st_mode;
        w.size = st.st_size;
        entries.push_back(w);
    }
    closedir(d);
    std::sort(entries.begin(), entries.end(), entry_before);
    return entries;
}

// Reads up to count bytes at offset into buffer; returns how many arrived.
static size_t read_at(int fd, uint8_t *buffer, size_t count, off_t offset)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = pread(fd, buffer + done, count - done, offset + (off_t)done);
        if (n <= 0)
            break;
        done += (size_t)n;
    }
    return done;
}

static bool has_magic(const uint8_t *head, size_t n, const char *magic, size_t m)
{
    return n >= m && memcmp(head, magic, m) == 0;
}

static bool is_elf(const uint8_t *head, size_t n) { return has_magic(head, n, "\x7f" "ELF", 4); }

static bool ends_with(const std::string &s, const char *tail)
{
    size_t n = strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Which files a part of the corpus takes, from the entry and the file's first bytes.
typedef bool (*FileFilter)(const WalkEntry &file, const uint8_t *head, size_t n);

static bool executable(const WalkEntry &file, const uint8_t *head, size_t n)
{
    return (file.mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 && is_elf(head, n);
}

static bool shared_library(const WalkEntry &file, const uint8_t *head, size_t n)
{
    return file.path.find(".so") != std::string::npos && is_elf(head, n);
}

static bool c_header(const WalkEntry &file, const uint8_t *, size_t)
{
    return ends_with(file.path, ".h");
}

// Plain text: no compressed file and no NUL byte in its first bytes.
static bool text_file(const WalkEntry &, const uint8_t *head, size_t n)
{
    if (has_magic(head, n, "\x1f\x8b", 2) || has_magic(head, n, "BZh", 3) ||
        has_magic(head, n, "\xfd" "7zXZ", 5) || has_magic(head, n, "\x28\xb5\x2f\xfd", 4))
        return false;
    return memchr(head, 0, n) == nullptr;
}

// One part of a corpus: the files under root that filter takes, in path order, each up
// to cap bytes, until the corpus holds end bytes.
struct CorpusPart {
    const char *root;
    FileFilter filter;
    size_t end;
    size_t cap;
};

// Appends the file to the corpus when the part takes it, cut at the part's end and cap.
static void take_file(const WalkEntry &file, const CorpusPart &part, Corpus *corpus)
{
    if (file.size < 4)
        return;
    int fd = open(file.path.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    uint8_t head[512];
    size_t n = read_at(fd, head, sizeof head, 0);
    if (part.filter(file, head, n)) {
        size_t have = corpus->data.size();
        size_t want = std::min({(size_t)file.size, part.end - have, part.cap});
        corpus->data.resize(have + want);
        size_t got = read_at(fd, corpus->data.data() + have, want, 0);
        corpus->data.resize(have + got);
        if (got > 0) {
            if (corpus->file_count == 0)
                corpus->first_path = file.path;
            corpus->last_path = file.path;
            corpus->file_count++;
            corpus->files_total += file.size;
        }
    }
    close(fd);
}

// Depth-first walk in path order that stops once the part is full.
static void walk(const std::string &dir, const CorpusPart &part, Corpus *corpus)
{
    std::vector<WalkEntry> entries = list_directory(dir);
    for (size_t i = 0; i < entries.size() && corpus->data.size() < part.end; i++) {
        if (entries[i].directory)
            walk(entries[i].path, part, corpus);
        else
            take_file(entries[i], part, corpus);
    }
}

static bool build_parts(const CorpusPart *parts, size_t count, size_t target, Corpus *corpus)
{
    corpus->data.clear();
    corpus->data.reserve(target);
    corpus->file_count = 0;
    corpus->files_total = 0;
    corpus->first_path.clear();
    corpus->last_path.clear();
    for (size_t i = 0; i < count; i++)
        walk(parts[i].root, parts[i], corpus);
    return corpus->data.size() == target;
}

bool build_corpus(size_t target, Corpus *corpus)
{
    // "/usr/bin" sorts before "/usr/lib", so walking the roots in turn keeps path order.
    // No file gives more than an eighth of the target, so that even the small corpus
    // mixes several programs.
    const CorpusPart parts[] = {{"/usr/bin", executable, target, target / 8},
                                {"/usr/lib", executable, target, target / 8}};
    return build_parts(parts, 2, target, corpus);
}

bool build_other_corpus(size_t target, Corpus *corpus)
{
    const size_t half = target / 2, quarter = target / 4;
    const CorpusPart parts[] = {{"/usr/lib", shared_library, half, half / 16},
                                {"/usr/include", c_header, half + quarter, 65536},
                                {"/usr/share/doc", text_file, target, 65536}};
    return build_parts(parts, 3, target, corpus);
}
