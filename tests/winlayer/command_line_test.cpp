// The command line split into words.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "command_line.h"

namespace {

struct split_case {
    const char *line;
    std::vector<std::string> words;
};

const split_case split_cases[] = {
    {"", {}},
    {" \t ", {}},
    {"one \"t w\" three", {"one", "t w", "three"}},
    {"  lead\ttab  ", {"lead", "tab"}},
    {"a\"b c", {"a\"b", "c"}},        // a quote inside a word is an ordinary character
    {"\"ab\"cd", {"ab", "cd"}},       // a closing quote ends the word
    {"\"open to the end", {"open to the end"}},
    {"\"\" x", {"", "x"}},            // an empty quoted word is a word
    {"\"a\"\"b\"", {"a", "b"}},       // no escapes: two quoted words
};

TEST(CommandLine, SplitsIntoWords)
{
    for (const split_case &c : split_cases) {
        SCOPED_TRACE(c.line);
        int32_t count = split_command_line(c.line, nullptr, 0);
        ASSERT_EQ(count, (int32_t)c.words.size());
        char *words[8] = {};
        ASSERT_EQ(split_command_line(c.line, words, 8), count);
        for (int32_t i = 0; i < count; i++) {
            ASSERT_NE(words[i], nullptr);
            EXPECT_EQ(words[i], c.words[(size_t)i]);
            free(words[i]);
        }
    }
    // Words beyond the room given are counted, not stored.
    char *two[2] = {};
    EXPECT_EQ(split_command_line("a b c", two, 2), 3);
    EXPECT_STREQ(two[0], "a");
    EXPECT_STREQ(two[1], "b");
    free(two[0]);
    free(two[1]);
}

}  // namespace
