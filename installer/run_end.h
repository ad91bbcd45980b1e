// Every way a run of the setup program can end, in one table: the end's name, the
// program's exit status, the text that a person is shown (a catalogue sentence or one
// of the program's own), and the words the README uses for the status. The dialog, the
// unattended modes and the uninstaller all read their status and text from here, so an
// end's status never depends on where its sentence sits in the catalogue.
//
// Used by: the setup program (setup.cpp, uninstall_box.cpp; install.cpp and
// uninstall.cpp return these ends), and the test that holds the README to the table.
#pragma once

#include <stdint.h>

#include "itransl.h"
#include "own_sentences.h"

enum { NO_SENTENCE = -1 };

// X(name, exit status, catalogue sentence, own sentence, short wording, README
// wording). The short wording is what the help box (/?) lists for the status; the
// README wording is the README's table row, and is not part of the program: only the
// README test expands it. Both stand on one row of each status, empty on the others.
#define SETUP_RUN_ENDS(X)                                                                  \
    X(OUTCOME_SUCCESS, 0, SENTENCE_SUCCESS, NO_SENTENCE, "done", "installed, or removed")        \
    X(UNINSTALL_REMOVED, 0, NO_SENTENCE, OWN_REMOVED, "", "")                                \
    X(END_HELP, 0, NO_SENTENCE, NO_SENTENCE, "", "")                                         \
    X(END_NO_CLIENT, 1, NO_SENTENCE, NO_SENTENCE, "no client to install",                                        \
      "the program carries no client (`setup-stub.exe`, or an `uninstall.exe` started "  \
      "without options outside its installation's folder): a box says so, or nothing "   \
      "is shown with `/nick=`")                                                          \
    X(END_USAGE, 2, NO_SENTENCE, NO_SENTENCE, "a mistake in the command line",                                            \
      "a mistake in the command line: an option named without \"=VALUE\", a word that "  \
      "begins with \"/\" or \"-\" and is no option, or both `/nick=` and "               \
      "`/uninstall=`; nothing is done or shown")                                         \
    X(END_FATAL, 3, NO_SENTENCE, NO_SENTENCE, "a fault of the program",                                            \
      "a fault of the program itself (a call that the win layer refuses): a "           \
      "\"FATAL ERROR\" box names it, and the program ends once it is dismissed")                           \
    X(END_STARTUP, 4, NO_SENTENCE, NO_SENTENCE, "the program cannot start",                                          \
      "the program cannot start: its window, the thread that keeps it or its start-up "  \
      "semaphore cannot be made (no desktop to show it on, say); nothing is done")       \
    X(END_NO_LOG, 5, NO_SENTENCE, NO_SENTENCE, "the log cannot be made",                                           \
      "the `/log=` file cannot be opened or made (its folder is missing, say); nothing " \
      "is done or shown")                                                                \
    X(NICKNAME_EMPTY, 6, SENTENCE_NICKNAME_EMPTY, NO_SENTENCE, "the nickname is empty", "the nickname is empty")  \
    X(NICKNAME_OTHER_CHARACTER, 7, SENTENCE_NICKNAME_CHARACTERS, NO_SENTENCE, "the nickname holds another character",            \
      "the nickname holds another character than a letter, a digit, \"-\" or \"_\", or " \
      "is longer than 8")                                                                \
    X(OUTCOME_CANNOT_CREATE, 8, SENTENCE_CANNOT_CREATE, NO_SENTENCE, "chat.exe cannot be written",                     \
      "`chat.exe` cannot be written, even after asking a running client to close and "   \
      "waiting 3 seconds")                                                               \
    X(OUTCOME_NO_MEMORY, 10, SENTENCE_NO_MEMORY, NO_SENTENCE, "not enough memory", "not enough memory")       \
    X(OUTCOME_CANNOT_WRITE, 11, SENTENCE_CANNOT_WRITE, NO_SENTENCE, "cannot write, or the program is damaged",                      \
      "`chat.exe` cannot be written completely (the old one stays); or the program's "   \
      "own file is damaged (its carried client does not unpack to what its record "      \
      "says, or the file has bytes after its client, or a signature entry that points "  \
      "outside it): then nothing at all is left, not even the folder")                   \
    X(OUTCOME_NO_DESKTOP, 12, SENTENCE_NO_DESKTOP, NO_SENTENCE, "no desktop folder",                          \
      "the desktop folder is unknown")                                                   \
    X(OUTCOME_DESKTOP_SHORTCUT, 13, SENTENCE_NO_START_ICON, NO_SENTENCE, "no desktop shortcut",                 \
      "the desktop shortcut cannot be made")                                             \
    X(UNINSTALL_NOTHING_INSTALLED, 20, NO_SENTENCE, OWN_NOTHING_INSTALLED, "nothing is installed",               \
      "uninstalling: nothing is installed for the nickname (no folder, shortcut or "     \
      "app-list entry)")                                                                 \
    X(UNINSTALL_IN_USE, 21, NO_SENTENCE, OWN_IN_USE, "chat.exe is in use",                                     \
      "uninstalling: `chat.exe` is in use, even after asking a running client to close " \
      "and waiting 3 seconds; nothing was removed")                                      \
    X(UNINSTALL_CANNOT_REMOVE, 22, NO_SENTENCE, OWN_CANNOT_REMOVE, "something stays",                       \
      "uninstalling: a file, a shortcut or the app-list entry could not be removed, or " \
      "is a link (never removed); everything else was")                                  \
    X(OUTCOME_BUSY, 23, NO_SENTENCE, OWN_BUSY, "another run for the nickname",                                           \
      "another installation or uninstallation for the same nickname was still running "  \
      "after a minute; nothing was done")                                                \
    X(UNINSTALL_BUSY, 23, NO_SENTENCE, OWN_BUSY, "", "")                                     \
    X(OUTCOME_FOLDER_REFUSED, 24, NO_SENTENCE, OWN_FOLDER_REFUSED, "the folder is a link or another user's",                       \
      "`C:\\chat.NAME` is a link (a junction or a symbolic link) or belongs to another " \
      "user: installing, nothing is written; uninstalling, nothing is removed")          \
    X(UNINSTALL_FOLDER_REFUSED, 24, NO_SENTENCE, OWN_FOLDER_KEPT, "", "")                    \
    X(UNINSTALL_KEPT, 25, NO_SENTENCE, NO_SENTENCE, "kept at the uninstaller's question",                                      \
      "uninstalling through the question box: the user chose to keep the installation; " \
      "nothing was removed")

#define SETUP_RUN_END_NAME(name, status, sentence, own, help, readme) name,
enum run_end : int32_t { SETUP_RUN_ENDS(SETUP_RUN_END_NAME) RUN_END_COUNT };
#undef SETUP_RUN_END_NAME

// What the program does with an end.
struct run_end_row {
    uint8_t status;   // the exit status
    int8_t sentence;  // the catalogue sentence shown for it, or NO_SENTENCE
    int8_t own;       // the program's own sentence shown for it, or NO_SENTENCE
    const char *help; // what the help box says of the status; empty on all its rows
                      // but the first
};
extern const run_end_row run_ends[RUN_END_COUNT];

// The exit status of an end.
static inline unsigned exit_status(run_end end) { return run_ends[end].status; }
