// Nickname rules and the unattended installation's command-line option.
#include "nickname.h"

#include <string.h>

namespace {

const char option_prefix[] = "/nick=";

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

bool has_option_prefix(const char *word)
{
    for (size_t i = 0; option_prefix[i] != 0; i++) {
        if (ascii_lower((unsigned char)word[i]) != (unsigned char)option_prefix[i])
            return false;
    }
    return true;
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

const char *nickname_option(int argc, char **argv)
{
    if (!argv)
        return nullptr;
    for (int i = 1; i < argc; i++) {
        if (argv[i] && has_option_prefix(argv[i]))
            return argv[i] + sizeof option_prefix - 1;
    }
    return nullptr;
}
