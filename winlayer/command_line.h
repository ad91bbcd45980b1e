// The command line split into words, without the window system.
#pragma once

#include <stdint.h>

// Splits a command line into words: blanks and tabs separate them, a word that starts
// with a double quote runs to the next one. Stores up to `room` copies made with
// malloc in words[] (a copy that cannot be made stays null); words may be null to
// count. Returns the number of words.
int32_t split_command_line(const char *line, char **words, int32_t room);
