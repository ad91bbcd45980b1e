// Nickname rules and the unattended installation's command-line option.
#include "nickname.h"

#include <string.h>

namespace {

const char option_name[] = "/nick";

// The test is on byte values, not <ctype.h>, whose answers for bytes of 128 or more
// depend on the locale: an accented letter of the OEM code page must never pass.
bool nickname_character(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '_';
}

unsigned char ascii_lower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? (unsigned char)(c - 'A' + 'a') : c;
}

// Whether word begins with the option's name and does not go on as a longer name.
bool names_option(const char *word)
{
    size_t n = sizeof option_name - 1;
    for (size_t i = 0; i < n; i++) {
        if (ascii_lower((unsigned char)word[i]) != (unsigned char)option_name[i])
            return false;
    }
    unsigned char next = (unsigned char)word[n];
    return !((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') ||
             (next >= '0' && next <= '9'));
}

}  // namespace

int32_t nickname_refusal(const char *nickname)
{
    size_t length = strlen(nickname);
    if (length == 0)
        return NICKNAME_EMPTY;
    for (size_t i = 0; i < length; i++) {
        if (!nickname_character((unsigned char)nickname[i]))
            return NICKNAME_OTHER_CHARACTER;
    }
    return length > NICKNAME_MAX ? NICKNAME_OTHER_CHARACTER : NICKNAME_ACCEPTED;
}

int32_t nickname_option(int argc, char **argv, const char **nickname)
{
    *nickname = nullptr;
    if (!argv)
        return NICK_OPTION_ABSENT;
    for (int i = 1; i < argc; i++) {
        if (!argv[i] || !names_option(argv[i]))
            continue;
        const char *rest = argv[i] + sizeof option_name - 1;
        if (*rest != '=')
            return NICK_OPTION_MALFORMED;
        *nickname = rest + 1;
        return NICK_OPTION_GIVEN;
    }
    return NICK_OPTION_ABSENT;
}
