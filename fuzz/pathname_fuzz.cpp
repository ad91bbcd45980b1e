// Fuzz target: the absolute-path test, path expansion and the link forms, on any base
// and path. The inputs and the output are heap blocks of exactly their size. Checked:
// the test answers as the rule for shell folders says; the expansion fits its buffer
// or the call says it does not; it keeps the drive part of the path or else of the
// base; its components are, in order, components that the input held, with "." only
// at the end and no other run of dots; it is the expansion that a model of the rules
// in pathname.h gives, ".." and longer runs of dots included; a result from the root
// expands to itself; the link forms change only what they say.
#include <assert.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "exact_block.h"
#include "pathname.h"

namespace {

bool slash(char c)
{
    return c == '/' || c == '\\';
}

// The drive part as the expansion splits it off: a letter and colon, or the server
// prefix of a network path up to the next backslash.
size_t drive_length(const char *s)
{
    if (s[0] != 0 && s[1] == ':')
        return 2;
    if (s[0] == '\\' && s[1] == '\\') {
        const char *end = strchr(s + 2, '\\');
        return end ? (size_t)(end - s) : strlen(s);
    }
    return 0;
}

std::vector<std::string> components(const char *s)
{
    std::vector<std::string> out;
    std::string piece;
    for (const char *p = s;; p++) {
        if (*p == 0 || slash(*p)) {
            if (!piece.empty())
                out.push_back(piece);
            piece.clear();
            if (*p == 0)
                return out;
        } else {
            piece += *p;
        }
    }
}

// Absolute as the shell folders must be: a drive letter, a colon and a slash, or two
// slashes and a name.
bool absolute(const char *s)
{
    bool letter = (s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z');
    if (letter && s[1] == ':' && slash(s[2]))
        return true;
    return slash(s[0]) && slash(s[1]) && s[2] != 0 && !slash(s[2]);
}

bool all_dots(const std::string &s)
{
    return s.find_first_not_of('.') == std::string::npos;
}

// Path expansion as pathname.h states its rules, worked out here on a stack of the
// components kept, each with whether a slash followed it.
std::string model_expansion(const char *base, const char *path)
{
    size_t path_drive = drive_length(path), base_drive = drive_length(base);
    std::string drive = path_drive > 0 ? std::string(path, path_drive)
                                       : std::string(base, base_drive);
    std::string path_rest = path + path_drive, base_rest = base + base_drive;
    std::string rest = slash(path_rest[0]) || base_rest.empty()
                           ? path_rest
                           : base_rest + "/" + path_rest;

    struct Kept {
        std::string name;
        bool slash_after;
    };
    std::vector<Kept> kept;
    size_t i = 0;
    while (i < rest.size() && slash(rest[i]))
        i++;
    while (i < rest.size()) {
        size_t end = i;
        while (end < rest.size() && !slash(rest[end]))
            end++;
        std::string name = rest.substr(i, end - i);
        bool followed = end < rest.size();
        i = end;
        while (i < rest.size() && slash(rest[i]))
            i++;
        if (!all_dots(name)) {
            kept.push_back({name, followed});
            continue;
        }
        for (size_t up = name.size() - 1; up > 0 && !kept.empty(); up--)
            kept.pop_back();
        if (!followed)
            kept.push_back({".", false});
    }

    std::string out = drive;
    if (!rest.empty() && slash(rest[0]))
        out += !drive.empty() && drive[0] == '\\' ? '\\' : '/';
    for (const Kept &k : kept)
        out += k.name + (k.slash_after ? "/" : "");
    return out;
}

char *heap_copy(const char *s)
{
    size_t n = strlen(s) + 1;
    char *copy = (char *)malloc(n);
    memcpy(copy, s, n);
    return copy;
}

void check_result(const char *base, const char *path, const char *out)
{
    size_t bd = drive_length(base), pd = drive_length(path);
    const char *drive = pd > 0 ? path : base;
    size_t dl = pd > 0 ? pd : bd;
    assert(strncmp(out, drive, dl) == 0);
    const char *rest = out + dl;
    const char *path_rest = path + pd, *base_rest = base + bd;

    // Single separators, all slashes, except the backslash before a share name.
    for (const char *p = rest; *p; p++) {
        assert(!(slash(p[0]) && slash(p[1])));
        if (*p == '\\')
            assert(p == rest && dl > 0 && drive[0] == '\\');
    }

    // The components kept are a subsequence of the input's, base first when it counts.
    std::vector<std::string> held;
    if (!slash(path_rest[0]) && base_rest[0] != 0)
        held = components(base_rest);
    for (const std::string &c : components(path_rest))
        held.push_back(c);
    std::vector<std::string> kept = components(rest);
    size_t h = 0;
    for (size_t i = 0; i < kept.size(); i++) {
        if (all_dots(kept[i])) {
            assert(kept[i] == "." && i + 1 == kept.size());
            continue;
        }
        while (h < held.size() && held[h] != kept[i])
            h++;
        assert(h < held.size());
        h++;
    }
}

void check_link_forms(const char *expanded)
{
    char *target = heap_copy(expanded);
    size_t n = strlen(target);
    to_link_form(target);
    assert(strlen(target) == n);
    for (size_t i = 0; i < n; i++) {
        char was = expanded[i], now = target[i];
        if (was == '/')
            assert(now == '\\');
        else if (was >= 'a' && was <= 'z')
            assert(now == was - 'a' + 'A');
        else
            assert(now == was);
    }
    // The folder: the target up to its last backslash, that backslash kept when no
    // other is before it; all of it when that backslash is the first character; all
    // of it and a backslash when it has none.
    char *folder = (char *)malloc(n + 2);
    working_directory_of(target, folder);
    size_t f = strlen(folder);
    const char *last = strrchr(target, '\\');
    if (!last)
        assert(f == n + 1 && memcmp(folder, target, n) == 0 && folder[n] == '\\');
    else if (last == target)
        assert(strcmp(folder, target) == 0);
    else if (memchr(target, '\\', (size_t)(last - target)))
        assert(f == (size_t)(last - target) && memcmp(folder, target, f) == 0);
    else  // a root such as C:\X.EXE
        assert(f == (size_t)(last - target) + 1 && memcmp(folder, target, f) == 0);
    free(folder);
    free(target);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    // Bytes 0 and 1: the output's size, 0 to 1023; then the base, a NUL, the path.
    size_t room = (size_t)(data[0] | (data[1] & 3) << 8);
    std::string input((const char *)data + 2, size - 2);
    size_t nul = input.find('\0');
    std::string base_text = input.substr(0, nul);
    std::string path_text = nul == std::string::npos ? "" : input.substr(nul + 1);
    path_text = path_text.substr(0, path_text.find('\0'));
    char *base = heap_copy(base_text.c_str());
    char *path = heap_copy(path_text.c_str());
    char *out = (char *)exact_block(room);  // a room of 0 too: no byte may be written

    assert(is_absolute_path(base) == absolute(base));
    assert(is_absolute_path(path) == absolute(path));

    // What a buffer of any size holds, to compare with: the inputs are at most 4 KiB.
    size_t big_room = base_text.size() + path_text.size() + 8;
    char *full = (char *)malloc(big_room);
    assert(expand_pathname(base, path, full, big_room) == 0);
    size_t full_length = strlen(full);
    assert(full_length < big_room);
    check_result(base, path, full);
    assert(model_expansion(base, path) == full);

    int result = expand_pathname(base, path, out, room);
    if (full_length + 1 <= room) {
        assert(result == 0);
        assert(strcmp(out, full) == 0);
    } else {
        assert(result == -1);
    }

    // A result with a drive part and a rest from the root expands to itself.
    size_t full_drive = drive_length(full);
    if (full_drive > 0 && slash(full[full_drive])) {
        char *again = (char *)malloc(full_length + 1);
        assert(expand_pathname(base, full, again, full_length + 1) == 0);
        assert(strcmp(again, full) == 0);
        free(again);
    }
    check_link_forms(full);

    assert(strcmp(base, base_text.c_str()) == 0 && strcmp(path, path_text.c_str()) == 0);
    free(full);
    free_exact_block(out, room);
    free(path);
    free(base);
    return 0;
}
