// Nickname rules.
#include "nickname.h"

#include <string.h>

namespace {

// The test is on byte values, not <ctype.h>, whose answers for bytes of 128 or more
// depend on the locale: an accented letter of the OEM code page must never pass.
bool nickname_character(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '_';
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
    return length > NICKNAME_MAX ? (int32_t)NICKNAME_OTHER_CHARACTER : (int32_t)NICKNAME_ACCEPTED;
}

