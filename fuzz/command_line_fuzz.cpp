// Fuzz target: a command line split into words and the words read as options, the way
// the program meets them. The line and every word are heap copies of exactly their size,
// so a read past a terminator is caught. Checked, for a line of any number of words:
// both passes of the split agree and give, word by word, the words of the rules
// (restated here as a model); words beyond the room given are neither stored nor made;
// for each option the first word that names it decides, its value the tail of that word
// after "=", or the line malformed without one, as it is by a switch that names no
// option; "/?" and "/help" ask for help; the names given are judged as the nickname
// rule says.
#include <assert.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "itransl.h"
#include "nickname.h"
#include "options.h"

namespace {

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

// Every word of the line against the model, one by one, however many there are.
void check_words(const char *line, const std::vector<char *> &words)
{
    std::vector<std::string> expected = model_words(line);
    assert(words.size() == expected.size());
    for (size_t i = 0; i < words.size(); i++) {
        assert(words[i]);
        assert(expected[i] == words[i]);
    }
}

// The options, restated: each option is decided by the first word that names it (its
// name in any case, not going on with a letter or a digit); a value follows "=", and a
// word that names an option without "=" makes the command line malformed.
const char *const option_names[] = {"/nick", "/uninstall", "/lang", "/log"};
enum { OPTIONS = sizeof option_names / sizeof option_names[0] };

int32_t expected_language(const char *code)
{
    const char *const codes[] = {"fr", "en", "de", "es"};
    const int32_t languages[] = {ITRANSL_FRENCH, ITRANSL_ENGLISH, ITRANSL_GERMAN,
                                 ITRANSL_SPANISH};
    for (int i = 0; i < 4; i++)
        if (strcasecmp(code, codes[i]) == 0)
            return languages[i];
    return -1;
}

// The option parser over argv as start-up builds it: argv[0] the program, the words
// after it. `missing` has a bit for each word whose copy could not be made.
void check_options(const std::vector<char *> &words, uint8_t missing)
{
    const int32_t count = (int32_t)words.size();
    std::vector<char *> argv((size_t)count + 1);
    char program[] = "C:\\setup.exe";
    argv[0] = program;
    for (int32_t i = 0; i < count; i++)
        argv[(size_t)i + 1] = i < 8 && (missing >> i & 1) ? nullptr : words[(size_t)i];
    setup_options options;
    parse_options(count + 1, argv.data(), &options);

    const char *value[OPTIONS] = {};
    bool malformed = false, help = false;
    for (int option = 0; option < OPTIONS; option++) {
        size_t n = strlen(option_names[option]);
        for (int32_t i = 1; i <= count; i++) {
            const char *w = argv[i];
            if (!w || strncasecmp(w, option_names[option], n) != 0 || is_alnum(w[n]))
                continue;
            if (w[n] == '=')
                value[option] = w + n + 1;
            else
                malformed = true;
            break;
        }
    }
    // "/?" and "/help" ask for the options; any other word that starts as a switch does
    // and names no option is a mistake.
    for (int32_t i = 1; i <= count; i++) {
        const char *w = argv[i];
        if (!w)
            continue;
        if (strcasecmp(w, "/?") == 0 || strcasecmp(w, "/help") == 0) {
            help = true;
            continue;
        }
        bool names_one = false;
        for (int option = 0; option < OPTIONS; option++) {
            size_t n = strlen(option_names[option]);
            names_one |= strncasecmp(w, option_names[option], n) == 0 && !is_alnum(w[n]);
        }
        if (!names_one && (w[0] == '/' || w[0] == '-'))
            malformed = true;
    }
    assert(options.nickname == value[0] && options.uninstall == value[1]);
    assert(options.language == (value[2] ? expected_language(value[2]) : -1));
    assert(options.log_path == (value[3] && value[3][0] ? value[3] : nullptr));
    assert(options.malformed == malformed && options.help == help);
    for (const char *name : {options.nickname, options.uninstall})
        if (name)
            assert(nickname_refusal(name) == expected_refusal(name));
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

    // A line holds at most one word for every two bytes, so room for them all is at hand
    // whatever the line's length.
    int32_t count = split_command_line(line, nullptr, 0);
    assert(count >= 0 && (size_t)count <= (n + 1) / 2);
    std::vector<char *> words((size_t)count);
    assert(split_command_line(line, words.data(), count) == count);
    check_words(line, words);
    check_options(words, missing);
    for (char *word : words)
        free(word);

    // With less room, the words beyond it are counted and neither stored nor made: the
    // entry after the room keeps what it held, and the stored words are the first ones.
    int32_t room = count / 2;
    std::vector<char *> few((size_t)room + 1);
    few[(size_t)room] = (char *)&missing;
    assert(split_command_line(line, few.data(), room) == count);
    assert(few[(size_t)room] == (char *)&missing);
    few.pop_back();
    std::vector<std::string> expected = model_words(line);
    for (size_t i = 0; i < few.size(); i++)
        assert(few[i] && expected[i] == few[i]);
    for (char *word : few)
        free(word);
    assert(nickname_refusal(line) == expected_refusal(line));
    free(line);
    return 0;
}
