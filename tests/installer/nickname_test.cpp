// The nickname rules.
#include <gtest/gtest.h>

#include "nickname.h"

namespace {

// "AZaz09-_" holds both ends of each accepted range and is exactly eight characters long, the
// longest nickname allowed. A dash or underscore may also stand first or alone.
TEST(Nickname, AcceptsLettersDigitsDashAndUnderscoreUpToEight)
{
    for (const char *nickname : {"-", "_", "a", "Z", "0", "bob", "Bob_2-x", "abcdefgh",
                                 "AZaz09-_", "--------"})
        EXPECT_EQ(nickname_refusal(nickname), NICKNAME_ACCEPTED) << nickname;
}

// An empty nickname has its own refusal, but one that is too long has not: the nine letters of
// "abcdefghi" give NICKNAME_OTHER_CHARACTER, although each letter is acceptable.
TEST(Nickname, RefusesEmptyOtherCharactersAndTooLong)
{
    struct Case {
        const char *nickname;
        int32_t refusal;
    };
    // Bytes from 80 up are negative where plain char is signed, so "\x82" and "\xFF" check that
    // they are refused under either signedness.
    const Case cases[] = {
        {"", NICKNAME_EMPTY},
        {" ", NICKNAME_OTHER_CHARACTER},
        {"a b", NICKNAME_OTHER_CHARACTER},
        {"bob ", NICKNAME_OTHER_CHARACTER},
        {"b.b", NICKNAME_OTHER_CHARACTER},
        {"a+b", NICKNAME_OTHER_CHARACTER},
        {"ren\x82", NICKNAME_OTHER_CHARACTER},  // é in code page 850
        {"\xE1", NICKNAME_OTHER_CHARACTER},     // ß
        {"\xFF", NICKNAME_OTHER_CHARACTER},
        {"a\tb", NICKNAME_OTHER_CHARACTER},
        {"@", NICKNAME_OTHER_CHARACTER},  // the neighbours of the accepted ranges
        {"[", NICKNAME_OTHER_CHARACTER},
        {"`", NICKNAME_OTHER_CHARACTER},
        {"{", NICKNAME_OTHER_CHARACTER},
        {"/", NICKNAME_OTHER_CHARACTER},
        {":", NICKNAME_OTHER_CHARACTER},
        {"abcdefghi", NICKNAME_OTHER_CHARACTER},
        {"abcdefgh.", NICKNAME_OTHER_CHARACTER},
    };
    for (const Case &c : cases)
        EXPECT_EQ(nickname_refusal(c.nickname), c.refusal) << '"' << c.nickname << '"';
}

}  // namespace
