// Which nicknames the setup program accepts.
#pragma once

#include <stdint.h>

#include "run_end.h"

enum {
    NICKNAME_MAX = 8,  // characters of a nickname, and of the dialog's field
    // What nickname_refusal answers for an acceptable nickname; a refusal is the run's
    // end, NICKNAME_EMPTY or NICKNAME_OTHER_CHARACTER (run_end.h).
    NICKNAME_ACCEPTED = -1,
};

// NICKNAME_ACCEPTED for 1 to NICKNAME_MAX bytes, each an ASCII letter, a digit, "-" or
// "_"; NICKNAME_EMPTY for the empty text; NICKNAME_OTHER_CHARACTER for any other byte (a
// blank, a dot, a byte of 128 or more such as an accented letter) and for a text longer
// than NICKNAME_MAX, which only the command line can give.
int32_t nickname_refusal(const char *nickname);

