// The message catalogue: exact code page 850 bytes, the shape of every cell, the
// language chosen for a language identifier, and out-of-range sentence numbers.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <string>

#include "itransl.h"

namespace {

// Each row picks a language and then reads one sentence, because itransl_sentence takes no
// language and answers in the one chosen last. The rows cover accents, padding spaces and line
// breaks, so text that was re-encoded or trimmed shows up as a difference in bytes.
TEST(Itransl, ExactBytesOfAccentedAndPaddedSentences)
{
    struct Case {
        int32_t n;
        int32_t language;
        const char *bytes;
    };
    // Literals are broken where a hex digit follows a hex escape, since an escape takes in every
    // hex digit after it: "\x82" "er" is the byte 82 and then "er", while "\x82er" would read as
    // the escape 82e, which does not fit in a char. Keep these breaks when editing a row.
    const Case cases[] = {
        {3, ITRANSL_GERMAN, "W\x84hlen Sie einen Namen:"},
        {3, ITRANSL_ENGLISH, "Select a chat nick   : "},
        {4, ITRANSL_GERMAN, " Weiter "},
        {7, ITRANSL_GERMAN,
         "Bitte w\x84hlen Sie nur Buchstaben und Ziffern f\x81r ihren Namen - Danke"},
        {7, ITRANSL_SPANISH,
         "Por favor no utilizar m\xA0s que letras y cifras \npara tu pseudo - gracias"},
        {8, ITRANSL_FRENCH,
         "Impossible de cr\x82"
         "er un fichier sur votre disque dur\nl'installation a \x82"
         "chou\x82"
         "e !"},
        {11, ITRANSL_SPANISH,
         "Imposible a escribir en el disco duro\nla instalacion esta suspendida ! "},
        {12, ITRANSL_FRENCH,
         "Impossible de trouver les ic\x93nes de bureau !\nl'installation a \x82"
         "chou\x82"
         "e - d\x82sol\x82"},
        {14, ITRANSL_FRENCH,
         "\n L'installation est termin\x82"
         "e !\n\n Veuillez fermer cette fen\x88tre et cliquer sur la nouvelle\n ic\x93ne "
         "jaune 'CHAT %s' qui se trouve dans vos programmes\n et sur votre bureau.\n\n Bon "
         "Chat !\n"},
        {14, ITRANSL_GERMAN,
         "\n Die Installation ist erfolgreich !\n\n Bitte schlie\xE1"
         "en Sie dieses Fenster und klicken Sie auf das neue gelbe Ikon\n 'CHAT %s' in ihren "
         "Programmen und auf Ihrem B\x81ro.\n\n Guten Chat !\n"},
        {16, ITRANSL_SPANISH, "\xA8"
                              "Cuanto salas quieres crear ? "},
        {17, ITRANSL_GERMAN, "Bitte geben Sie die anzahl R\x84ume ein\num fortzufahren"},
    };
    for (const Case &c : cases) {
        // Turns the row's index into an identifier with that primary language. English is the last
        // branch, so a row with any other index would be read in English too.
        itransl_use_language_id(c.language == ITRANSL_FRENCH    ? 0x040C
                                : c.language == ITRANSL_GERMAN  ? 0x0407
                                : c.language == ITRANSL_SPANISH ? 0x040A
                                                                : 0x0409);
        EXPECT_EQ(std::string(itransl_sentence(c.n)), std::string(c.bytes))
            << "sentence " << c.n << " language " << c.language;
    }
}

// Every cell is set, single-byte (no UTF-8 left in it), without carriage returns, and
// the success sentence has exactly one place for the nickname.
TEST(Itransl, EveryCellIsCodePage850Text)
{
    EXPECT_EQ(itransl_first_gap(&itransl_catalogue), -1);
    for (int32_t n = 0; n < ITRANSL_SENTENCES; n++) {
        for (int32_t language = 0; language < ITRANSL_LANGUAGES; language++) {
            const char *text = itransl_catalogue[n][language];
            // An ASSERT, so that a null cell ends the test here and is not dereferenced by the
            // loop below.
            ASSERT_NE(text, nullptr);
            // Read as unsigned char: where plain char is signed, the byte C3 is -61 and never
            // equals 0xC3, so the UTF-8 check would pass on any text.
            for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
                EXPECT_NE(*p, '\r') << n << "/" << language;
                // C2 and C3 lead the two-byte UTF-8 forms of U+0080 to U+00FF: é is C3 A9 there,
                // but the single byte 82 in code page 850.
                EXPECT_TRUE(*p != 0xC2 && *p != 0xC3) << n << "/" << language;
            }
        }
    }
    for (int32_t language = 0; language < ITRANSL_LANGUAGES; language++) {
        std::string text = itransl_catalogue[14][language];
        size_t at = text.find('%');
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(text.compare(at, 2, "%s"), 0);
        // The search resumes one past the first hit, so a second %s, or even a %%, fails.
        EXPECT_EQ(text.find('%', at + 1), std::string::npos);
    }
}

// The result is the number of the sentence that holds the null, whatever its language: a null at
// {5, 2} gives 5. The first and last cells, {0, 0} and {20, 3}, show that the scan covers the
// table's corners.
TEST(Itransl, FirstGap)
{
    struct Case {
        int32_t n, language;
    };
    for (Case c : {Case{0, 0}, Case{5, 2}, Case{20, 3}}) {
        // A new copy for each case, since a null left from {0, 0} would make the later cases
        // answer 0 as well.
        const char *cells[ITRANSL_SENTENCES][ITRANSL_LANGUAGES];
        memcpy(cells, itransl_catalogue, sizeof cells);
        cells[c.n][c.language] = nullptr;
        EXPECT_EQ(itransl_first_gap((const itransl_table *)&cells), c.n);
    }
}

// The primary language (low 10 bits) decides; every sublanguage counts as its primary.
TEST(Itransl, LanguageOfLanguageId)
{
    struct Case {
        uint32_t id;
        int32_t language;
        const char *title;  // sentence 5 in that language
    };
    // 0x0807 and 0xFC07 both leave 0x007 in the low 10 bits and so are German. 0x0107 keeps bit 8,
    // which lies inside those bits, so its primary language is 0x107 and it falls back to English,
    // as do 0x0000 and 0x040B, which sits between Spanish and French.
    const Case cases[] = {
        {0x0407, ITRANSL_GERMAN, "Fehler"},   {0x0807, ITRANSL_GERMAN, "Fehler"},
        {0x0C07, ITRANSL_GERMAN, "Fehler"},   {0x1007, ITRANSL_GERMAN, "Fehler"},
        {0xFC07, ITRANSL_GERMAN, "Fehler"},   {0x040C, ITRANSL_FRENCH, "Erreur"},
        {0x080C, ITRANSL_FRENCH, "Erreur"},   {0x0C0C, ITRANSL_FRENCH, "Erreur"},
        {0x040A, ITRANSL_SPANISH, "Error"},   {0x080A, ITRANSL_SPANISH, "Error"},
        {0x2C0A, ITRANSL_SPANISH, "Error"},   {0x0409, ITRANSL_ENGLISH, "Error"},
        {0x0410, ITRANSL_ENGLISH, "Error"},   {0x0416, ITRANSL_ENGLISH, "Error"},
        {0x0413, ITRANSL_ENGLISH, "Error"},   {0x0000, ITRANSL_ENGLISH, "Error"},
        {0x040B, ITRANSL_ENGLISH, "Error"},   {0x0107, ITRANSL_ENGLISH, "Error"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(itransl_use_language_id(c.id), c.language) << std::hex << c.id;
        // Spanish and English share the title "Error", so only the returned index above tells them
        // apart; the title shows that the sentences really switched.
        EXPECT_STREQ(itransl_sentence(5), c.title) << std::hex << c.id;
    }
}

// A language index chosen on the command line replaces the current language; a value
// outside the four leaves it.
TEST(Itransl, UseLanguageIndex)
{
    itransl_use_language_id(0x0407);
    // The rows depend on their order, as each starts from the language the previous one left: -1
    // expects Spanish only because it follows the Spanish row, and ITRANSL_LANGUAGES expects
    // German for the same reason.
    const struct {
        int32_t index;
        int32_t language;
        const char *title;
    } cases[] = {
        {ITRANSL_FRENCH, ITRANSL_FRENCH, "Erreur"},  {ITRANSL_SPANISH, ITRANSL_SPANISH, "Error"},
        {-1, ITRANSL_SPANISH, "Error"},              {ITRANSL_GERMAN, ITRANSL_GERMAN, "Fehler"},
        {ITRANSL_LANGUAGES, ITRANSL_GERMAN, "Fehler"}, {ITRANSL_ENGLISH, ITRANSL_ENGLISH, "Error"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(itransl_use_language(c.index), c.language) << c.index;
        EXPECT_STREQ(itransl_sentence(5), c.title) << c.index;
    }
}

// A number outside 0 to 20 gives an empty string and not null, so a caller can print the result
// unchecked. 21 is the first number past the end.
TEST(Itransl, UnknownSentenceIsEmpty)
{
    itransl_use_language_id(0x0407);
    for (int32_t n : {-1, 21, INT_MIN, INT_MAX}) {
        const char *text = itransl_sentence(n);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "") << n;
    }
    // The two ends of the valid range still give text, so the range check does not cut off
    // sentence 0 or 20.
    EXPECT_STREQ(itransl_sentence(0), "Quelmora - Installation");
    EXPECT_STREQ(itransl_sentence(20), "BOT_TXT.DE");
}

}  // namespace
