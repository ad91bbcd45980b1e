// The nickname rules and the command-line option of the unattended installation.
#include <gtest/gtest.h>

#include <string>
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
    const int32_t ABSENT = NICK_OPTION_ABSENT, GIVEN = NICK_OPTION_GIVEN,
                  MALFORMED = NICK_OPTION_MALFORMED;
    struct Case {
        std::vector<const char *> words;  // argv[1] onward
        int32_t found;
        const char *nickname;  // what a GIVEN option names
    };
    const Case cases[] = {
        {{}, ABSENT, nullptr},
        {{"/nick=bob"}, GIVEN, "bob"},
        {{"/NICK=bob"}, GIVEN, "bob"},
        {{"/Nick=Bob"}, GIVEN, "Bob"},
        {{"/nick="}, GIVEN, ""},
        {{"other", "/nIcK=x.y", "/nick=second"}, GIVEN, "x.y"},
        {{"/nick=a b"}, GIVEN, "a b"},
        {{"/nick=bob", "/nick"}, GIVEN, "bob"},
        // The option named without "=": a script's mistake, never a window.
        {{"/nick"}, MALFORMED, nullptr},
        {{"/nick", "bob"}, MALFORMED, nullptr},
        {{"/NICK"}, MALFORMED, nullptr},
        {{"/nick:bob"}, MALFORMED, nullptr},
        {{"/nick bob"}, MALFORMED, nullptr},  // one quoted word
        {{"/nick-bob"}, MALFORMED, nullptr},
        {{"/nick", "/nick=bob"}, MALFORMED, nullptr},
        {{"other", "/Nick:x", "/nick=y"}, MALFORMED, nullptr},
        // Other words.
        {{"-nick=bob"}, ABSENT, nullptr},
        {{"nick=bob"}, ABSENT, nullptr},
        {{" /nick=bob"}, ABSENT, nullptr},
        {{"/nickname=bob"}, ABSENT, nullptr},
        {{"/nick2=bob"}, ABSENT, nullptr},
        {{"/nic"}, ABSENT, nullptr},
        {{"/"}, ABSENT, nullptr},
        {{""}, ABSENT, nullptr},
        {{nullptr, "/nick=bob"}, GIVEN, "bob"},  // a word whose copy could not be made
    };
    for (const Case &c : cases) {
        std::vector<char *> argv = {const_cast<char *>("setup.exe")};
        std::string shown;
        for (const char *w : c.words) {
            argv.push_back(const_cast<char *>(w));
            shown += std::string(" [") + (w ? w : "null") + "]";
        }
        const char *got = reinterpret_cast<const char *>(1);
        EXPECT_EQ(nickname_option((int)argv.size(), argv.data(), &got), c.found) << shown;
        if (c.nickname)
            EXPECT_STREQ(got, c.nickname) << shown;
        else
            EXPECT_EQ(got, nullptr) << shown;
    }
}

TEST(Nickname, OptionIsNeverTheProgramsOwnPathNorAMissingArgv)
{
    char *argv[] = {const_cast<char *>("/nick=bob")};
    const char *got = nullptr;
    EXPECT_EQ(nickname_option(1, argv, &got), NICK_OPTION_ABSENT);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(nickname_option(3, nullptr, &got), NICK_OPTION_ABSENT);
}

}  // namespace
