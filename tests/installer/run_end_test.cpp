// The table of run ends: each end's texts exist, the program's own sentences are whole
// in every language, and the README's table of exit statuses says what the table says.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <fstream>
#include <map>
#include <string>

#include "run_end.h"

namespace {

struct readme_row {
    unsigned status;
    const char *wording;
};
#define README_ROW(name, status, sentence, own, help, readme) {status, readme},
const readme_row readme_rows[] = {SETUP_RUN_ENDS(README_ROW)};
#undef README_ROW

int count_of(const std::string &text, const std::string &part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        n++;
    return n;
}

}  // namespace

TEST(RunEnds, EveryEndShowsATextThatExists)
{
    for (int end = 0; end < RUN_END_COUNT; end++) {
        const run_end_row &row = run_ends[end];
        EXPECT_LT(row.sentence, ITRANSL_SENTENCES) << end;
        EXPECT_LT(row.own, OWN_SENTENCES) << end;
        // Never both: the one shown must be clear.
        EXPECT_TRUE(row.sentence == NO_SENTENCE || row.own == NO_SENTENCE) << end;
        // The help box names each status once, on its first row.
        bool first = true;
        for (int before = 0; before < end; before++)
            first &= run_ends[before].status != row.status;
        EXPECT_EQ(row.help[0] != 0, first) << end;
    }
    EXPECT_EQ(exit_status(OUTCOME_SUCCESS), 0u);
    EXPECT_EQ(exit_status(UNINSTALL_REMOVED), 0u);
    EXPECT_EQ(exit_status(OUTCOME_CANNOT_WRITE), 11u);
    EXPECT_EQ(exit_status(UNINSTALL_FOLDER_REFUSED), 24u);
    EXPECT_EQ(run_ends[OUTCOME_CANNOT_WRITE].sentence, SENTENCE_CANNOT_WRITE);
}

// Each own sentence is set in every language and takes the nickname once, with no
// other conversion that the formatting would read an argument for.
TEST(RunEnds, OwnSentencesAreWholeInEveryLanguage)
{
    for (int n = 0; n < OWN_SENTENCES; n++) {
        for (int language = 0; language < ITRANSL_LANGUAGES; language++) {
            const char *text = own_sentences[n][language];
            ASSERT_NE(text, nullptr) << n << " " << language;
            EXPECT_EQ(count_of(text, "%"), 1) << text;
            EXPECT_EQ(count_of(text, "%s"), 1) << text;
            EXPECT_LT(strlen(text), 400u) << text;
        }
        EXPECT_STREQ(own_sentence_text(n), own_sentences[n][itransl_use_language(-1)]);
    }
    EXPECT_STREQ(own_sentence_text(OWN_SENTENCES), "");
}

// The README lists each exit status once, in a row "| N | wording |", and nothing else:
// the wording is the table's.
TEST(RunEnds, TheReadmeTableIsTheTable)
{
    std::ifstream readme(README_PATH);
    ASSERT_TRUE(readme) << README_PATH;
    std::map<unsigned, std::string> listed;
    std::string line;
    bool in_table = false;
    while (std::getline(readme, line)) {
        if (line == "| status | outcome |") {
            in_table = true;
            continue;
        }
        if (in_table && line.empty())
            break;
        // A row: "| N | wording |".
        unsigned status = 0;
        int wording = 0;
        if (in_table && sscanf(line.c_str(), "| %u | %n", &status, &wording) == 1 && wording > 0 &&
            line.size() >= (size_t)wording + 2 && line.compare(line.size() - 2, 2, " |") == 0) {
            EXPECT_EQ(listed.count(status), 0u) << "listed twice: " << status;
            listed[status] = line.substr(wording, line.size() - 2 - wording);
        }
    }
    std::map<unsigned, std::string> expected;
    for (const readme_row &r : readme_rows) {
        if (r.wording[0])
            expected[r.status] = r.wording;
        else
            EXPECT_TRUE(expected.count(r.status)) << "status without wording: " << r.status;
    }
    EXPECT_EQ(listed, expected);
}
