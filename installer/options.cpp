// The command-line options of the setup program.
#include "options.h"

#include <stddef.h>

#include "itransl.h"

namespace {

unsigned char ascii_lower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? (unsigned char)(c - 'A' + 'a') : c;
}

bool letter_or_digit(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The length of prefix (lower case) when word starts with it, ignoring the case of
// ASCII letters; 0 when it does not. The walk stops at the first difference, so it
// never reads past word's terminator.
size_t prefix_length(const char *word, const char *prefix)
{
    size_t i = 0;
    for (; prefix[i] != 0; i++) {
        if (ascii_lower((unsigned char)word[i]) != (unsigned char)prefix[i])
            return 0;
    }
    return i;
}

// The length of name when word names that option: it begins with the name and does not
// go on as a longer name ("/nickname=bob" is another word); 0 when it does not.
size_t names_option(const char *word, const char *name)
{
    size_t n = prefix_length(word, name);
    return n != 0 && !letter_or_digit((unsigned char)word[n]) ? n : 0;
}

// Whether word is lower, ignoring the case of ASCII letters.
bool same_text(const char *word, const char *lower)
{
    size_t n = prefix_length(word, lower);
    return (n != 0 || lower[0] == 0) && word[n] == 0;
}

// The languages of /lang=, by their two-letter codes.
struct language_code_entry {
    const char *code;
    int32_t language;
};
const language_code_entry language_codes[] = {
    {"fr", ITRANSL_FRENCH},
    {"en", ITRANSL_ENGLISH},
    {"de", ITRANSL_GERMAN},
    {"es", ITRANSL_SPANISH},
};

int32_t language_of(const char *code)
{
    for (const language_code_entry &entry : language_codes) {
        if (same_text(code, entry.code))
            return entry.language;
    }
    return -1;
}

// The options, each of which takes a value after "=".
enum { OPTION_NICK, OPTION_UNINSTALL, OPTION_LANG, OPTION_LOG, OPTION_COUNT };
const char *const option_names[OPTION_COUNT] = {"/nick", "/uninstall", "/lang", "/log"};

// What the words give: for each option whether a word named it and the value of the
// first such word (null when that word had no "=").
struct found_options {
    bool named[OPTION_COUNT];
    const char *value[OPTION_COUNT];
    bool malformed;
    bool help;
};

void take_word(const char *word, found_options *found)
{
    if (same_text(word, "/?") || same_text(word, "/help")) {
        found->help = true;
        return;
    }
    bool option_word = false;
    for (int option = 0; option < OPTION_COUNT; option++) {
        size_t n = names_option(word, option_names[option]);
        option_word |= n != 0;
        if (n == 0 || found->named[option])
            continue;
        found->named[option] = true;
        // The option named without "=" ("/nick", "/nick:bob"; "/nick bob" is the word
        // "/nick" and then "bob") is a mistake of the script that wrote it.
        if (word[n] == '=')
            found->value[option] = word + n + 1;
        else
            found->malformed = true;
    }
    // A switch of another program ("/S", "/quiet", "-nick=bob") must not open a window
    // that the script which gave it waits on.
    if (!option_word && (word[0] == '/' || word[0] == '-'))
        found->malformed = true;
}

}  // namespace

const char *language_code(int32_t language)
{
    for (const language_code_entry &entry : language_codes) {
        if (entry.language == language)
            return entry.code;
    }
    return "?";
}

void parse_options(int argc, char **argv, setup_options *options)
{
    found_options found = {};
    for (int i = 1; argv && i < argc; i++) {
        if (argv[i])
            take_word(argv[i], &found);
    }
    const char *lang = found.value[OPTION_LANG], *log_path = found.value[OPTION_LOG];
    options->nickname = found.value[OPTION_NICK];
    options->uninstall = found.value[OPTION_UNINSTALL];
    options->language = lang ? language_of(lang) : -1;
    options->log_path = log_path && log_path[0] != 0 ? log_path : nullptr;
    options->malformed = found.malformed;
    options->help = found.help;
}
