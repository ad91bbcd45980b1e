// Which nicknames the setup program accepts, and the command-line option that names one
// for an installation without the window.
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

// What nickname_option finds.
enum {
    NICK_OPTION_ABSENT = 0,
    NICK_OPTION_GIVEN = 1,      // "/nick=NAME": *nickname points to NAME
    NICK_OPTION_MALFORMED = 2,  // "/nick" alone or with another character than "=" after
                                // it ("/nick:bob"; "/nick bob" is the word "/nick")
};

// Looks for the nickname option among argv[1] to argv[argc - 1], its name in any case;
// the first word that names it decides. A word that only begins with the name
// ("/nickname=bob") is another word. argv, or any of its entries, may be null.
int32_t nickname_option(int argc, char **argv, const char **nickname);
