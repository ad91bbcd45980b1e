// Paths without the system: whether a path is absolute, expansion to a clean absolute
// path, and the forms of a shell link's target and working directory.
#include "pathname.h"

#include <ctype.h>
#include <string.h>

#ifdef _WIN32
#include <malloc.h>
#else
#include <alloca.h>
#endif

namespace {

// A path split into its drive part (a drive letter and colon, or the server prefix of
// a network path) and the rest.
struct SplitPath {
    const char *drive;
    size_t drive_length;
    const char *rest;
};

SplitPath split_path(const char *s)
{
    if (s[0] != 0 && s[1] == ':')
        return SplitPath{s, 2, s + 2};
    if (s[0] == '\\' && s[1] == '\\') {
        const char *end = strchr(s + 2, '\\');
        size_t n = end ? (size_t)(end - s) : strlen(s);
        return SplitPath{s, n, s + n};
    }
    return SplitPath{s, 0, s};
}

bool starts_with_slash(const char *s) { return s[0] == '/' || s[0] == '\\'; }

bool all_dots(const char *s, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (s[i] != '.')
            return false;
    return true;
}

// Normalises rest in place: slashes, single slashes, dot components resolved. starts
// has room for one entry per component.
void normalise(char *rest, size_t *starts)
{
    size_t n = 0;
    for (size_t i = 0; rest[i]; i++) {
        char c = rest[i] == '\\' ? '/' : rest[i];
        if (c == '/' && n > 0 && rest[n - 1] == '/')
            continue;
        rest[n++] = c;
    }
    rest[n] = 0;

    // Kept components are compacted at the front; starts[] remembers where each
    // begins, so that a run of k dots can drop the k - 1 before it.
    size_t walk = rest[0] == '/' ? 1 : 0;
    size_t kept = 0;
    size_t out = walk;
    size_t in = walk;
    while (rest[in]) {
        size_t end = in;
        while (rest[end] && rest[end] != '/')
            end++;
        size_t len = end - in;
        bool last = rest[end] == 0;
        if (!all_dots(rest + in, len)) {
            starts[kept++] = out;
            memmove(rest + out, rest + in, len);
            out += len;
            if (!last)
                rest[out++] = '/';
        } else {
            size_t drop = len - 1 < kept ? len - 1 : kept;
            kept -= drop;
            out = drop > 0 ? starts[kept] : out;
            if (last) {
                starts[kept++] = out;
                rest[out++] = '.';
            }
        }
        in = last ? end : end + 1;
    }
    rest[out] = 0;
}

}  // namespace

bool is_absolute_path(const char *path)
{
    char c = (char)(path[0] | 0x20);
    if (c >= 'a' && c <= 'z' && path[1] == ':' && starts_with_slash(path + 2))
        return true;
    return starts_with_slash(path) && starts_with_slash(path + 1) && path[2] != 0 &&
           !starts_with_slash(path + 2);
}

int expand_pathname(const char *base, const char *path, char *output, size_t size)
{
    SplitPath b = split_path(base), p = split_path(path);
    const char *drive = p.drive_length > 0 ? p.drive : b.drive;
    size_t drive_length = p.drive_length > 0 ? p.drive_length : b.drive_length;

    // Working copies on the stack, as long as the inputs; no path is longer than this.
    size_t room = strlen(b.rest) + strlen(p.rest) + 2;
    if (room > 65536)
        return -1;
    char *rest = (char *)alloca(room);
    size_t *starts = (size_t *)alloca(sizeof(size_t) * (room / 2 + 1));
    if (starts_with_slash(p.rest) || b.rest[0] == 0) {
        strcpy(rest, p.rest);
    } else {
        strcpy(rest, b.rest);
        strcat(rest, "/");
        strcat(rest, p.rest);
    }
    normalise(rest, starts);
    if (drive_length > 0 && drive[0] == '\\' && rest[0] == '/')
        rest[0] = '\\';

    size_t rest_length = strlen(rest);
    if (drive_length + rest_length + 1 > size)
        return -1;
    memcpy(output, drive, drive_length);
    memcpy(output + drive_length, rest, rest_length + 1);
    return 0;
}

// Upper case (a to z only, as the C locale has it) and backslashes.
void to_link_form(char *path)
{
    for (char *c = path; *c; c++)
        *c = *c == '/' ? '\\' : (char)toupper((unsigned char)*c);
}

// The working directory of a link: the target cut at its last backslash (not one in
// the first place), with a backslash added when none is left, so that C: becomes C:\.
void working_directory_of(const char *target, char *out)
{
    strcpy(out, target);
    char *last = strrchr(out, '\\');
    if (last && last != out)
        *last = 0;
    if (!strchr(out, '\\'))
        strcat(out, "\\");
}
