// The setup program's command-line options.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "itransl.h"
#include "options.h"

namespace {

// Runs the parser on the given words behind a program name, since options are read from argv[1]
// onward. The const_casts hold only while the parser leaves the words unwritten, as they are
// string literals. Literals also outlive the local vector, so pointers into them stay valid in the
// returned options.
setup_options parse(const std::vector<const char *> &words)
{
    std::vector<char *> argv = {const_cast<char *>("setup.exe")};
    for (const char *w : words)
        argv.push_back(const_cast<char *>(w));
    setup_options options;
    memset(&options, 0x55, sizeof options);  // every field must be set
    parse_options((int)argv.size(), argv.data(), &options);
    return options;
}

// Makes null and empty text distinct and comparable: null gives the bare word null, while "" gives
// a pair of quotes. Building a std::string straight from a null pointer would be undefined.
std::string shown(const char *value)
{
    return value ? '"' + std::string(value) + '"' : "null";
}

// One table for the options that carry a text: null where the option gives none. An
// option named without "=" is a mistake (malformed), never a value.
TEST(Options, TextValuesNameInAnyCaseFirstOneDecides)
{
    const bool BAD = true, OK = false;
    struct Case {
        std::vector<const char *> words;  // argv[1] onward
        const char *nickname, *uninstall, *log_path;
        bool malformed;
    };
    const Case cases[] = {
        {{}, nullptr, nullptr, nullptr, OK},
        {{"/nick=bob"}, "bob", nullptr, nullptr, OK},
        {{"/NICK=bob"}, "bob", nullptr, nullptr, OK},
        {{"/Nick=Bob"}, "Bob", nullptr, nullptr, OK},
        {{"/nick="}, "", nullptr, nullptr, OK},
        {{"other", "/nIcK=x.y", "/nick=second"}, "x.y", nullptr, nullptr, OK},
        {{"/nick=a b"}, "a b", nullptr, nullptr, OK},
        {{"/nick=/nick=x"}, "/nick=x", nullptr, nullptr, OK},
        {{"/nick=bob", "/nick"}, "bob", nullptr, nullptr, OK},
        // Named without "=": a script's mistake, never a window.
        {{"/nick"}, nullptr, nullptr, nullptr, BAD},
        {{"/nick", "bob"}, nullptr, nullptr, nullptr, BAD},
        {{"/NICK"}, nullptr, nullptr, nullptr, BAD},
        {{"/nick:bob"}, nullptr, nullptr, nullptr, BAD},
        {{"/nick bob"}, nullptr, nullptr, nullptr, BAD},  // one quoted word
        {{"/nick-bob"}, nullptr, nullptr, nullptr, BAD},
        {{"/nick", "/nick=bob"}, nullptr, nullptr, nullptr, BAD},
        {{"other", "/Nick:x", "/nick=y"}, nullptr, nullptr, nullptr, BAD},
        {{"/uninstall", "bob"}, nullptr, nullptr, nullptr, BAD},
        {{"/lang", "de"}, nullptr, nullptr, nullptr, BAD},
        {{"/log:x"}, nullptr, nullptr, nullptr, BAD},
        {{"/nick=bob", "/log"}, "bob", nullptr, nullptr, BAD},
        // Words that begin with "/" or "-" but name no option: another program's
        // switch, or a misspelt option. A status, never a window.
        {{"-nick=bob"}, nullptr, nullptr, nullptr, BAD},
        {{"--nick=bob"}, nullptr, nullptr, nullptr, BAD},
        {{"/S"}, nullptr, nullptr, nullptr, BAD},
        {{"/quiet"}, nullptr, nullptr, nullptr, BAD},
        {{"/VERYSILENT", "/nick=bob"}, "bob", nullptr, nullptr, BAD},
        {{"/nickname=bob"}, nullptr, nullptr, nullptr, BAD},
        {{"/nick2=bob"}, nullptr, nullptr, nullptr, BAD},
        {{"/nic"}, nullptr, nullptr, nullptr, BAD},
        {{"/"}, nullptr, nullptr, nullptr, BAD},
        {{"-"}, nullptr, nullptr, nullptr, BAD},
        {{"/uninstal=bob", "/uninstaller=x"}, nullptr, nullptr, nullptr, BAD},
        {{"/logfile=x"}, nullptr, nullptr, nullptr, BAD},
        {{"/help=x"}, nullptr, nullptr, nullptr, BAD},
        // Other words are not used.
        {{"nick=bob"}, nullptr, nullptr, nullptr, OK},
        {{" /nick=bob"}, nullptr, nullptr, nullptr, OK},
        {{"C:\\setup.exe", "bob"}, nullptr, nullptr, nullptr, OK},
        {{""}, nullptr, nullptr, nullptr, OK},
        {{nullptr, "/nick=bob"}, "bob", nullptr, nullptr, OK},  // a word whose copy failed
        {{"/uninstall=bob"}, nullptr, "bob", nullptr, OK},
        {{"/UNINSTALL=", "/uninstall=b"}, nullptr, "", nullptr, OK},
        {{"/log=C:\\a b\\x.log"}, nullptr, nullptr, "C:\\a b\\x.log", OK},
        {{"/LOG=x", "/log=y"}, nullptr, nullptr, "x", OK},
        {{"/log=", "/log=y"}, nullptr, nullptr, nullptr, OK},  // an empty path: no log
        {{"/log=/nick=bob"}, nullptr, nullptr, "/nick=bob", OK},
        {{"/uninstall=u", "/lang=de", "/nick=n", "/log=l"}, "n", "u", "l", OK},
    };
    for (const Case &c : cases) {
        setup_options got = parse(c.words);
        std::string words;
        for (const char *w : c.words)
            words += shown(w) + " ";
        EXPECT_EQ(shown(got.nickname), shown(c.nickname)) << words;
        EXPECT_EQ(shown(got.uninstall), shown(c.uninstall)) << words;
        EXPECT_EQ(shown(got.log_path), shown(c.log_path)) << words;
        EXPECT_EQ(got.malformed, c.malformed) << words;
    }
}

// "/?" and "/help" in any case ask for the options, beside whatever else is given.
TEST(Options, HelpInAnyCase)
{
    struct Case {
        std::vector<const char *> words;
        bool help, malformed;
    };
    const Case cases[] = {
        {{}, false, false},
        {{"/?"}, true, false},
        {{"/help"}, true, false},
        {{"/HELP"}, true, false},
        {{"/Help", "/nick=bob"}, true, false},
        {{"/??"}, false, true},
        {{"/helpme"}, false, true},
        {{"-?"}, false, true},
        {{"?"}, false, false},
    };
    for (const Case &c : cases) {
        setup_options got = parse(c.words);
        EXPECT_EQ(got.help, c.help) << shown(c.words.empty() ? nullptr : c.words[0]);
        EXPECT_EQ(got.malformed, c.malformed) << shown(c.words.empty() ? nullptr : c.words[0]);
    }
}

// A code must match in full apart from case, so "e", "ess" and "de " with its trailing space are
// all ignored. The result is then -1, the same as with no option, and itransl_use_language leaves
// the current language alone when given -1.
TEST(Options, LanguageCodesInAnyCaseOthersIgnored)
{
    struct Case {
        std::vector<const char *> words;
        int32_t language;
    };
    const Case cases[] = {
        {{}, -1},
        {{"/lang=fr"}, ITRANSL_FRENCH},
        {{"/lang=en"}, ITRANSL_ENGLISH},
        {{"/lang=de"}, ITRANSL_GERMAN},
        {{"/lang=es"}, ITRANSL_SPANISH},
        {{"/LANG=DE"}, ITRANSL_GERMAN},
        {{"/Lang=eS"}, ITRANSL_SPANISH},
        {{"/lang=it"}, -1},
        {{"/lang="}, -1},
        {{"/lang=e"}, -1},
        {{"/lang=ess"}, -1},
        {{"/lang=de "}, -1},
        {{"/lang=fr_FR"}, -1},
        {{"/lang=it", "/lang=de"}, -1},  // the first counts, even when it is ignored
        {{"/lang=de", "/lang=fr"}, ITRANSL_GERMAN},
    };
    // The words are gathered before the check so that a failure names the row that caused it.
    for (const Case &c : cases) {
        std::string words;
        for (const char *w : c.words)
            words += shown(w) + " ";
        EXPECT_EQ(parse(c.words).language, c.language) << words;
    }
}

// The reverse of the /lang= option for the four languages. An index outside them, including the -1
// that stands for no choice, gives "?" and not null, so the result can be used as text in any
// case.
TEST(Options, LanguageCodeOfEachIndex)
{
    EXPECT_STREQ(language_code(ITRANSL_FRENCH), "fr");
    EXPECT_STREQ(language_code(ITRANSL_ENGLISH), "en");
    EXPECT_STREQ(language_code(ITRANSL_GERMAN), "de");
    EXPECT_STREQ(language_code(ITRANSL_SPANISH), "es");
    EXPECT_STREQ(language_code(-1), "?");
    EXPECT_STREQ(language_code(ITRANSL_LANGUAGES), "?");
}

TEST(Options, NothingFromTheProgramsOwnPathNorAMissingArgv)
{
    // The program's own name is spelled like a valid option here, so a parser that began at
    // argv[0] would report bob.
    char *argv[] = {const_cast<char *>("/nick=bob")};
    setup_options options;
    parse_options(1, argv, &options);
    EXPECT_EQ(options.nickname, nullptr);
    // The count claims three words while argv is null, so the parser has to test the pointer
    // before it trusts the count. Each field still receives its "not given" value: null for the
    // texts, -1 for the language and false for malformed.
    parse_options(3, nullptr, &options);
    EXPECT_EQ(options.nickname, nullptr);
    EXPECT_EQ(options.uninstall, nullptr);
    EXPECT_EQ(options.language, -1);
    EXPECT_EQ(options.log_path, nullptr);
    EXPECT_FALSE(options.malformed);
}

}  // namespace
