// Which nicknames the setup program accepts.
#pragma once

#include <stdint.h>

enum {
    NICKNAME_MAX = 8,  // characters of a nickname, and of the dialog's field
    // What nickname_refusal answers: 0, or the catalogue's sentence that explains why.
    NICKNAME_ACCEPTED = 0,
    NICKNAME_EMPTY = 6,
    NICKNAME_OTHER_CHARACTER = 7,
};

// NICKNAME_ACCEPTED for 1 to NICKNAME_MAX bytes, each an ASCII letter, a digit, "-" or
// "_"; NICKNAME_EMPTY for the empty text; NICKNAME_OTHER_CHARACTER for any other byte (a
// blank, a dot, a byte of 128 or more such as an accented letter) and for a text longer
// than NICKNAME_MAX, which only the command line can give.
int32_t nickname_refusal(const char *nickname);

