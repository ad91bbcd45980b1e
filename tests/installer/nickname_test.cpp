// The nickname rules and the command-line option of the unattended installation.
#include <gtest/gtest.h>

#include <vector>

#include "nickname.h"

namespace {

TEST(Nickname, AcceptsLettersDigitsDashAndUnderscoreUpToEight)
{
    for (const char *nickname : {"-", "_", "a", "Z", "0", "bob", "Bob_2-x", "abcdefgh",
                                 "AZaz09-_", "--------"})
        EXPECT_EQ(nickname_refusal(nickname), NICKNAME_ACCEPTED) << nickname;
}

TEST(Nickname, RefusesEmptyOtherCharactersAndTooLong)
{
    struct Case {
        const char *nickname;
        int32_t refusal;
    };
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

TEST(Nickname, OptionNameInAnyCaseFirstOneWins)
{
    struct Case {
        std::vector<const char *> words;  // argv[1] onward
        const char *nickname;             // null: no option
    };
    const Case cases[] = {
        {{}, nullptr},
        {{"/nick=bob"}, "bob"},
        {{"/NICK=bob"}, "bob"},
        {{"/Nick=Bob"}, "Bob"},
        {{"/nick="}, ""},
        {{"other", "/nIcK=x.y", "/nick=second"}, "x.y"},
        {{"/nick=a b"}, "a b"},
        {{"/nick"}, nullptr},
        {{"/nick:bob"}, nullptr},
        {{"-nick=bob"}, nullptr},
        {{"nick=bob"}, nullptr},
        {{" /nick=bob"}, nullptr},
        {{"/nickname=bob"}, nullptr},
        {{"/"}, nullptr},
        {{""}, nullptr},
        {{nullptr, "/nick=bob"}, "bob"},  // a word whose copy could not be made
    };
    for (const Case &c : cases) {
        std::vector<char *> argv = {const_cast<char *>("setup.exe")};
        for (const char *w : c.words)
            argv.push_back(const_cast<char *>(w));
        const char *got = nickname_option((int)argv.size(), argv.data());
        if (!c.nickname)
            EXPECT_EQ(got, nullptr) << c.words.size();
        else
            EXPECT_STREQ(got, c.nickname);
    }
}

TEST(Nickname, OptionIsNeverTheProgramsOwnPathNorAMissingArgv)
{
    char *argv[] = {const_cast<char *>("/nick=bob")};
    EXPECT_EQ(nickname_option(1, argv), nullptr);
    EXPECT_EQ(nickname_option(3, nullptr), nullptr);
}

}  // namespace
