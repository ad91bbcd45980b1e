// Paths without the system: whether a path is absolute, expansion to a clean absolute
// path, and the forms of a shell link's target and working directory.
#pragma once

#include <stddef.h>

// Whether path names a place by itself: a drive letter, a colon and a slash or
// backslash ("C:\Users"), or a network path ("\\server\share"). Empty, relative and
// drive-relative paths ("Desktop", "C:", "C:Desktop", "\Desktop") depend on the current
// folder or drive.
bool is_absolute_path(const char *path);

// Makes path absolute against the base directory and normalises it: slashes for
// backslashes, single slashes, "." and ".." (and "...", two levels) components
// resolved. Returns 0 with the result in output, or -1 when it does not fit in size
// bytes. In full:
// - The drive part of a path is its first two characters when the second is a colon,
//   or the server prefix of a network path (two backslashes and what follows, up to the
//   next backslash); the rest follows it. The result's drive part is the path's, or
//   the base's when the path has none.
// - The rest is the path's when that starts with a slash or a backslash or the base's
//   rest is empty, else the base's rest, a slash and the path's rest.
// - In it backslashes become slashes and a run of slashes one slash; a slash at the
//   start stays, a backslash where the drive part begins with one (a server prefix).
// - Then the components between slashes, in order: a name is kept, with the slash that
//   followed it if one did; a component of k dots (k >= 1) takes away itself and the
//   k - 1 components kept last (as many as there are: it stops at the start), and,
//   when it is the very last of the rest, leaves "." in its place ("a/b/.." gives
//   "a/.", the folder a itself).
int expand_pathname(const char *base, const char *path, char *output, size_t size);

// A link's target as links hold it: upper case (a to z only) and backslashes.
void to_link_form(char *path);
// The folder of a link's target: cut at its last backslash (not one in the first
// place), with a backslash added when none is left, so that C: becomes C:\. out has
// room for the target and one byte more.
void working_directory_of(const char *target, char *out);
