// The command-line options of the setup program.
#include "options.h"

#include <stddef.h>

#include "itransl.h"

namespace {

unsigned char ascii_lower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? (unsigned char)(c - 'A' + 'a') : c;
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

// The options that take a value, each with its name and "=", and where its value goes.
struct raw_options {
    const char *nickname;
    const char *uninstall;
    const char *lang;
    const char *log_path;
};
struct option_name {
    const char *prefix;
    const char *raw_options::*value;
};
const option_name option_names[] = {
    {"/nick=", &raw_options::nickname},
    {"/uninstall=", &raw_options::uninstall},
    {"/lang=", &raw_options::lang},
    {"/log=", &raw_options::log_path},
};

// Keeps the value of word in raw when word gives an option that no earlier word gave.
void take_word(const char *word, raw_options *raw)
{
    for (const option_name &option : option_names) {
        size_t n = prefix_length(word, option.prefix);
        if (n != 0 && !(raw->*option.value))
            raw->*option.value = word + n;
    }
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
    raw_options raw = {};
    for (int i = 1; argv && i < argc; i++) {
        if (argv[i])
            take_word(argv[i], &raw);
    }
    options->nickname = raw.nickname;
    options->uninstall = raw.uninstall;
    options->language = raw.lang ? language_of(raw.lang) : -1;
    options->log_path = raw.log_path && raw.log_path[0] != 0 ? raw.log_path : nullptr;
}
