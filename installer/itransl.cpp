// The message catalogue and the current language.
//
// Texts are code page 850 bytes; a hex escape is closed with "" where a hex digit
// follows, so that it takes exactly one byte.
#include "itransl.h"

// Holds the setup texts as a table indexed by sentence number and then language, and serves them
// in one current language. A language is picked with itransl_use_language_id (from a Windows
// language identifier) or itransl_use_language (from a table index); both store it in a file-wide
// variable that itransl_sentence reads on each call. Until one of them runs, texts come out in
// French. Row positions are an interface: the OUTCOME_ values of install.h are row numbers, so 11
// must stay the disk-write failure. Columns run French, English, German, Spanish and must match
// the ITRANSL_ constants. Sentence 14 holds one %s in each language, so it has to be used as a
// format.
itransl_table itransl_catalogue = {
    /*  0 */ {"Quelmora - Installation",
              "Quelmora - Installation",
              "Quelmora - Installation",
              "Quelmora - Instalacion"},
    /*  1 */ {"Quelmora - Installation d'un Bot",
              "Quelmora - Bot Installation",
              "Quelmora - Bot Installation",
              "Quelmora - Instalacion de Bot"},
    /*  2 */ {"Installez un BOT",
              "Install a BOT",
              "Bot Installation",
              "Instalar un Bot"},
    /*  3 */ {"Choisissez un pseudo : ",
              "Select a chat nick   : ",
              "W\x84hlen Sie einen Namen:",
              "escogar un pseudo : "},
    /*  4 */ {" Continuez ",
              " Continue ",
              " Weiter ",
              " Continuar "},
    /*  5 */ {"Erreur",
              "Error",
              "Fehler",
              "Error"},
    /*  6 */ {"Veuillez remplir votre pseudo\navant de continuer",
              "Please enter your chat pseudo\nbefore continuing",
              "Bitte geben Sie einen Namen ein\num fortzufahren",
              "Por favor completar tu pseudo\nantes de seguir"},
    /*  7 */ {"Veuillez n'utiliser que des lettres et chiffres\npour votre pseudo - merci",
              "Please use only letters and digits\nfor your chat pseudo - thanks",
              "Bitte w\x84hlen Sie nur Buchstaben und Ziffern f\x81r ihren Namen - Danke",
              "Por favor no utilizar m\xA0s que letras y cifras \npara tu pseudo - gracias"},
    /*  8 */ {"Impossible de cr\x82" "er un fichier sur votre disque dur\nl'installation a \x82" "chou\x82" "e !",
              "Cannot create a file on your harddisk\nInstallation failed !",
              "Kann keine Datei auf ihrer harddisk anlegen\nInstallation wird abgebrochen !",
              "Imposible a crear un fichero en el disco duro\nla instalacion esta suspendida !"},
    /*  9 */ {" Terminer ",
              " Terminate ",
              " Abbrechen ",
              " Acabar "},
    /* 10 */ {"pas assez de m\x82moire libre\nl'installation a \x82" "chou\x82" "e !",
              "not enough free memory\nInstallation failed !",
              "nicht genug freier Speicherplatz\nInstallation wird abgebrochen !",
              "no bastante memoria libre\nla instalacion esta suspendida !"},
    /* 11 */ {"Impossible d'\x82" "crire sur votre disque dur\nl'installation a \x82" "chou\x82" "e !",
              "Cannot write on your harddisk\nInstallation failed !",
              "Kann nicht auf der harddisk schreiben\nInstallation wird abgebrochen !",
              "Imposible a escribir en el disco duro\nla instalacion esta suspendida ! "},
    /* 12 */ {"Impossible de trouver les ic\x93nes de bureau !\nl'installation a \x82" "chou\x82" "e - d\x82sol\x82",
              "Cannot find icons on your desktop !\nInstallation failed - sorry",
              "Kann Ikone auf Ihrem B\x81ro nicht finden\nInstallation wird abgebrochen !",
              "Imposible a buscar los iconos de desktop !\nla instalacion est suspendida !"},
    /* 13 */ {"Impossible de cr\x82" "er une ic\x93ne de d\x82marrage !\nl'installation a \x82" "chou\x82" "e - d\x82sol\x82",
              "Cannot create start icon !\nInstallation failed - sorry",
              "Kann keine start-ikone anlegen\nInstallation wird abgebrochen !",
              "Imposible a crear icona de arranque\nla instalacion esta suspendida ! "},
    /* 14 */ {"\n L'installation est termin\x82" "e !\n\n Veuillez fermer cette fen\x88tre et cliquer sur la nouvelle\n ic\x93ne jaune 'CHAT %s' qui se trouve dans vos programmes\n et sur votre bureau.\n\n Bon Chat !\n",
              "\n Installation is sucessful !\n\n Please close this window and click on the new yellow icon\n 'CHAT %s' that you will find in your programs\n and on your desktop.\n\n Have a nice chat !\n",
              "\n Die Installation ist erfolgreich !\n\n Bitte schlie\xE1" "en Sie dieses Fenster und klicken Sie auf das neue gelbe Ikon\n 'CHAT %s' in ihren Programmen und auf Ihrem B\x81ro.\n\n Guten Chat !\n",
              "\n La instalacion esta acaba !\n\n Por favor cerrar este ventana y presionar la noticia\n Icona amarilla 'CHAT %s' que esta en el desktop.\n\n Bonito Chat !\n"},
    /* 15 */ {"Quelmora - Installation Serveur",
              "Quelmora - Server Installation",
              "Quelmora - Server Installation",
              "Quelmora - Instalacion de Servidor"},
    /* 16 */ {"Combien de salles voulez-vous cr\x82" "er ? ",
              "How many rooms do you want to create ? ",
              "Wie viele Chatr\x84ume wohlen Sie haben ? ",
              "\xA8" "Cuanto salas quieres crear ? "},
    /* 17 */ {"Veuillez remplir le nombre de salles\navant de continuer",
              "Please enter the number of rooms\nbefore continuing",
              "Bitte geben Sie die anzahl R\x84ume ein\num fortzufahren",
              "Por favor completar el nombre de la sala\nantes seguir"},
    /* 18 */ {"CREER_SALLE",
              "CREATE_ROOM",
              "CHAT_RAUM",
              "CREAR_SALA"},
    /* 19 */ {"\n L'installation est termin\x82" "e !\n\n Veuillez fermer cette fen\x88tre et cliquer sur la nouvelle\n ic\x93ne jaune 'CREER_SALLE' qui se trouve dans vos programmes\n et sur votre bureau.\n\n Bon Chat !\n",
              "\n Installation is successful !\n\n Please close this window and click on the new yellow icon\n 'CREATE_ROOM' that you will find in your programs\n and on your desktop.\n\n Have a nice chat !\n",
              "\n Die Installation ist erfolgreich !\n\n Bitte schlie\xE1" "en Sie dieses Fenster und klicken Sie auf das neue gelbe Ikon\n 'CHAT_RAUM' das sich in Ihren Programmen und auf Ihrem B\x81ro befindet.\n\n Guten Chat !\n",
              "\n La instalacion esta acaba !\n\n Por favor cerrar este ventana y presionar la noticia\n Icona amarilla 'CREAR-SALA' que esta en el buro.\n\n Bonito Chat !\n"},
    /* 20 */ {"BOT_TXT.FR",
              "BOT_TXT.EN",
              "BOT_TXT.DE",
              "BOT_TXT.SP"},
};

namespace {

// French until a language is chosen.
int32_t current_language = ITRANSL_FRENCH;

}  // namespace

// Checks a table for completeness. An initialiser with too few strings still compiles and leaves
// the remaining entries null, so a forgotten translation shows up only here. The table is a
// parameter, which lets the check run on others than itransl_catalogue.
int32_t itransl_first_gap(const itransl_table *table)
{
    // Rows are the outer loop, so the answer is the lowest incomplete sentence number. If sentence
    // 7 lacked its German text and sentence 9 its French, the result would be 7, without telling
    // which language is absent.
    for (int32_t n = 0; n < ITRANSL_SENTENCES; n++) {
        for (int32_t language = 0; language < ITRANSL_LANGUAGES; language++) {
            // Only a null pointer counts as a gap; an empty string passes as a text.
            if (!(*table)[n][language])
                return n;
        }
    }
    // Zero is a valid sentence number, so a complete table needs a negative answer.
    return -1;
}

// Maps a Windows language identifier to one of the four columns, makes it current and returns its
// index, which can be handed on as the language argument of install_client.
int32_t itransl_use_language_id(uint32_t language_id)
{
    // The low 10 bits of a Windows language identifier are the primary language and the bits above
    // them the regional variant. Masking makes the variants share a case: Belgian French 0x080C
    // and French 0x040C both give 12.
    switch (language_id & 0x3FF) {
    case 7:
        current_language = ITRANSL_GERMAN;
        break;
    case 10:
        current_language = ITRANSL_SPANISH;
        break;
    case 12:
        current_language = ITRANSL_FRENCH;
        break;
    // English serves as the fallback as well: 0x0409 gives 9 and Italian 0x0410 gives 16, and both
    // land here.
    default:
        current_language = ITRANSL_ENGLISH;
        break;
    }
    return current_language;
}

// Selects a language by table index. An index out of range is ignored and the previous choice
// stands, so the return value tells the caller which language is really in force.
int32_t itransl_use_language(int32_t language)
{
    // Keeps current_language a valid column; the other setter assigns only the named constants.
    // Passing -1 therefore just reads the current language.
    if (language >= 0 && language < ITRANSL_LANGUAGES)
        current_language = language;
    return current_language;
}

// Looks a sentence up in the language current at the time of the call. The result points to a
// string literal: it must not be freed or modified, and it stays valid, in its old language, after
// a later switch.
const char *itransl_sentence(int32_t n)
{
    // The number is checked before it indexes the table, so an unknown one yields an empty text
    // that can still be displayed or formatted.
    if (n < 0 || n >= ITRANSL_SENTENCES || current_language < 0 ||
        current_language >= ITRANSL_LANGUAGES)
        return "";
    // The entry is returned untested, so a non-null result depends on itransl_first_gap giving -1
    // for this catalogue.
    return itransl_catalogue[n][current_language];
}
