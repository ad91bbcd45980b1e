// Fuzz target: a command line split into words and the words read as options, the way
// the program meets them. The line and every word are heap copies of exactly their size,
// so a read past a terminator is caught. Checked: both passes of the split agree and
// give the words of the rules (restated here as a model); words beyond the room given
// are neither stored nor made; the first word that names the option decides, as given
// or malformed, and a value given is the tail of that word, judged as the nickname rule
// says.
#include <assert.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "nickname.h"

namespace {

const int32_t MAX_WORDS = 64;

bool separator(char c)
{
    return c == ' ' || c == '\t';
}

bool is_alnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The nickname rule, stated independently of the code under test.
int32_t expected_refusal(const char *nickname)
{
    size_t n = strlen(nickname);
    if (n == 0)
        return NICKNAME_EMPTY;
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)nickname[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_';
        if (!ok)
            return NICKNAME_OTHER_CHARACTER;
    }
    return n <= NICKNAME_MAX ? NICKNAME_ACCEPTED : NICKNAME_OTHER_CHARACTER;
}

// The splitting rules restated as a scan of one character at a time: blanks and tabs
// between words; a word that opens with a quote runs to the next quote, which ends it;
// any other word runs to the next blank or tab, quotes and all.
std::vector<std::string> model_words(const char *line)
{
    std::vector<std::string> words;
    enum { BETWEEN, PLAIN, QUOTED } state = BETWEEN;
    for (const char *p = line; *p; p++) {
        char c = *p;
        if (state == BETWEEN) {
            if (separator(c))
                continue;
            words.emplace_back();
            state = c == '"' ? QUOTED : PLAIN;
            if (state == PLAIN)
                words.back() += c;
        } else if (state == PLAIN ? separator(c) : c == '"') {
            state = BETWEEN;
        } else {
            words.back() += c;
        }
    }
    return words;
}

void check_words(const char *line, char **words, int32_t count)
{
    std::vector<std::string> expected = model_words(line);
    assert((size_t)count == expected.size());
    for (int32_t i = 0; i < count; i++) {
        assert(words[i]);
        assert(expected[(size_t)i] == words[i]);
    }
}

// The option parser over argv as start-up builds it: argv[0] the program, the words
// after it. `missing` has a bit for each word whose copy could not be made.
void check_options(char **words, int32_t count, uint8_t missing)
{
    char *argv[MAX_WORDS + 1];
    char program[] = "C:\\setup.exe";
    argv[0] = program;
    for (int32_t i = 0; i < count; i++)
        argv[i + 1] = i < 8 && (missing >> i & 1) ? nullptr : words[i];
    const char *value = (const char *)&missing;
    int32_t found = nickname_option(count + 1, argv, &value);
    // The first word that is the option's name, in any case, not followed by a letter
    // or a digit (a longer name is another word).
    int32_t first = -1;
    for (int32_t i = 1; i <= count && first < 0; i++)
        if (argv[i] && strncasecmp(argv[i], "/nick", 5) == 0 && !is_alnum(argv[i][5]))
            first = i;
    if (first < 0) {
        assert(found == NICK_OPTION_ABSENT && !value);
    } else if (argv[first][5] != '=') {
        assert(found == NICK_OPTION_MALFORMED && !value);
    } else {
        assert(found == NICK_OPTION_GIVEN && value == argv[first] + 6);
        assert(nickname_refusal(value) == expected_refusal(value));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // Byte 0: which of the first eight words go missing; the rest, up to a NUL, the line.
    uint8_t missing = data[0];
    const uint8_t *text = data + 1;
    size_t n = 0;
    while (n < size - 1 && text[n] != 0)
        n++;
    char *line = (char *)malloc(n + 1);
    memcpy(line, text, n);
    line[n] = 0;

    int32_t count = split_command_line(line, nullptr, 0);
    assert(count >= 0 && (size_t)count <= n);
    if (count <= MAX_WORDS) {
        char *words[MAX_WORDS];
        assert(split_command_line(line, words, count) == count);
        check_words(line, words, count);
        check_options(words, count, missing);
        for (int32_t i = 0; i < count; i++)
            free(words[i]);

        // With less room, the words beyond it are counted and neither stored nor made.
        char *few[MAX_WORDS + 1];
        int32_t room = count / 2;
        few[room] = (char *)&missing;
        assert(split_command_line(line, few, room) == count);
        assert(few[room] == (char *)&missing);
        for (int32_t i = 0; i < room; i++)
            free(few[i]);
    }
    assert(nickname_refusal(line) == expected_refusal(line));
    free(line);
    return 0;
}
