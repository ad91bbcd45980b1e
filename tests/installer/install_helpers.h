// Helpers for the installer tests under Wine: reading shell links back, files, the
// registry's Shell Folders values, and programs and windows that a test starts.
#pragma once

#include <string>

struct LinkInfo {
    bool loaded = false;
    std::string target;
    std::string working_directory;
};
// Reads a shell link file back through a fresh IShellLinkA.
LinkInfo read_link(const std::string &path);

// A file or a directory.
bool path_exists(const std::string &path);

// Where an installation for nickname puts its directory (Wine's Windows directory is
// C:\windows; tests that pass another one name its drive), and its shortcut in a shell
// folder ("desktop", "programs"; empty when the folder is unknown).
std::string install_directory(const std::string &nickname, const char *drive = "C:");
std::string shortcut_path(const char *folder, const std::string &nickname);
// Removes what an installation made: its files (partial ones too), its directory, its
// shortcuts and its entry in the list of installed apps.
void remove_installation(const std::string &nickname, const char *drive = "C:");

// A Shell Folders value of the current user, saved so that a test can put it (or its
// absence) back.
struct SavedShellFolder {
    std::string name;
    bool existed = false;
    std::string value;
};
SavedShellFolder save_shell_folder(const char *name);
void restore_shell_folder(const SavedShellFolder &saved);
bool delete_shell_folder(const char *name);
bool set_shell_folder(const char *name, const char *value);

// The log of this test process, written to a file of its own; log_text() returns what
// it holds so far, with plain line feeds.
void open_test_log();
std::string log_text();
void close_test_log();
