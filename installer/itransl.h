// The message catalogue: 21 sentences in French, English, German and Spanish, stored in
// the OEM code page 850, and the language chosen from the user's default language.
#pragma once

#include <stdint.h>

enum {
    ITRANSL_SENTENCES = 21,
    ITRANSL_LANGUAGES = 4,
    ITRANSL_FRENCH = 0,
    ITRANSL_ENGLISH = 1,
    ITRANSL_GERMAN = 2,
    ITRANSL_SPANISH = 3,
};

// The sentences by name. The setup program shows 0 and 3 to 14; the others serve
// programs that share the catalogue.
enum {
    SENTENCE_TITLE = 0,             // the window's title
    SENTENCE_BOT_TITLE = 1,
    SENTENCE_BOT_HEADING = 2,
    SENTENCE_PROMPT = 3,            // before the nickname field
    SENTENCE_CONTINUE = 4,          // the button's label
    SENTENCE_ERROR_TITLE = 5,       // the title of every refusal and failure
    SENTENCE_NICKNAME_EMPTY = 6,
    SENTENCE_NICKNAME_CHARACTERS = 7,
    SENTENCE_CANNOT_CREATE = 8,
    SENTENCE_FAILURE_BUTTON = 9,    // the button of a failure's box
    SENTENCE_NO_MEMORY = 10,
    SENTENCE_CANNOT_WRITE = 11,
    SENTENCE_NO_DESKTOP = 12,
    SENTENCE_NO_START_ICON = 13,
    SENTENCE_SUCCESS = 14,          // holds one "%s" for the nickname
    SENTENCE_SERVER_TITLE = 15,
    SENTENCE_ROOMS_PROMPT = 16,
    SENTENCE_ROOMS_EMPTY = 17,
    SENTENCE_ROOM_ICON = 18,
    SENTENCE_ROOM_SUCCESS = 19,
    SENTENCE_BOT_FILE = 20,
};

typedef const char *const itransl_table[ITRANSL_SENTENCES][ITRANSL_LANGUAGES];

// The catalogue itself, by sentence number and language index.
extern itransl_table itransl_catalogue;

// The first sentence number of table with a null cell, or -1 when every cell is set.
int32_t itransl_first_gap(const itransl_table *table);

// Makes the language of a Windows language identifier current (its primary language,
// the low 10 bits, decides) and returns the language index.
int32_t itransl_use_language_id(uint32_t language_id);

// Makes the language of a language index (ITRANSL_FRENCH to ITRANSL_SPANISH) current and
// returns it; another value leaves the current language as it is.
int32_t itransl_use_language(int32_t language);

// The text of sentence n in the current language; empty for an unknown n, never null.
const char *itransl_sentence(int32_t n);

// Checks the catalogue, then makes the user's default language current and returns its
// index. A null cell is logged and ends the process with exit status -1.
int32_t itransl_init(void);

// The check of itransl_init on any table: logs and exits with -1 at a null cell.
void itransl_check_table(const itransl_table *table);
