// Builds the benchmark corpus by walking the installed executables.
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

// Appends the file to the corpus when it is an ELF executable, cut at the target. No
// file gives more than an eighth of the target, so that even the small corpus mixes
// several programs.
static void take_file(const WalkEntry &file, size_t target, Corpus *corpus)
{
    if ((file.mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0 || file.size < 4)
        return;
    int fd = open(file.path.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    uint8_t magic[4];
    if (read_at(fd, magic, 4, 0) == 4 && memcmp(magic,
                                                "\x7f"
                                                "ELF",
                                                4) == 0) {
        size_t have = corpus->data.size();
        size_t want = std::min({(size_t)file.size, target - have, target / 8});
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

// Depth-first walk in path order that stops once the corpus is full.
static void walk(const std::string &dir, size_t target, Corpus *corpus)
{
    std::vector<WalkEntry> entries = list_directory(dir);
    for (size_t i = 0; i < entries.size() && corpus->data.size() < target; i++) {
        if (entries[i].directory)
            walk(entries[i].path, target, corpus);
        else
            take_file(entries[i], target, corpus);
    }
}

bool build_corpus(size_t target, Corpus *corpus)
{
    corpus->data.clear();
    corpus->data.reserve(target);
    corpus->file_count = 0;
    corpus->files_total = 0;
    corpus->first_path.clear();
    corpus->last_path.clear();
    // "/usr/bin" sorts before "/usr/lib", so walking the roots in turn keeps path order.
    const char *roots[] = {"/usr/bin", "/usr/lib"};
    for (const char *root : roots)
        if (corpus->data.size() < target)
            walk(root, target, corpus);
    return corpus->data.size() == target;
}
