// The setup program's command line: the options an administrator or a script gives it.
#pragma once

#include <stdint.h>

// What the command line asks for. Each option's name may be written in any case and is
// followed by "=" and its value; the first word that names an option decides and later
// ones are ignored. A word that begins with "/" or "-" and is no option is a mistake
// (a script that tries "/S" or "--nick=bob" gets a status, not a window); other words
// are not used. Values point into argv.
struct setup_options {
    const char *nickname;   // /nick=NAME: install for NAME without the window; or null
    const char *uninstall;  // /uninstall=NAME: remove the installation for NAME; or null
    int32_t language;       // /lang=fr, en, de or es as a language index (itransl.h); -1
                            // for none or another value, which leaves the user's language
    const char *log_path;   // /log=PATH: write the log to PATH; null for none or empty
    bool malformed;         // an option named without "=" ("/nick", "/nick:bob"), which
                            // then gives no value, or a word such as "/S", "-nick=bob"
    bool help;              // "/?" or "/help" (any case): the options are to be shown
};

// Fills options from argv[1] to argv[argc - 1]. argv, or any of its entries, may be
// null; each word is read only up to its terminating zero.
void parse_options(int argc, char **argv, setup_options *options);

// The two-letter code of a language index ("fr", "en", "de", "es"); "?" for another value.
const char *language_code(int32_t language);
