// The setup program's own sentences in French, English, German and Spanish.
//
// Texts are code page 850 bytes; a hex escape is closed with "" where a hex digit
// follows, so that it takes exactly one byte.
#include "own_sentences.h"

const char *const own_sentences[OWN_SENTENCES][ITRANSL_LANGUAGES] = {
    /* OWN_BUSY */
    {"Une autre installation pour le pseudo %s est en cours.\n"
     "Veuillez r\x82" "essayer plus tard.",
     "Another installation for the nickname %s is running.\nPlease try again later.",
     "Eine andere Installation f\x81r den Namen %s l\x84uft noch.\n"
     "Bitte versuchen Sie es sp\x84ter noch einmal.",
     "Otra instalacion para el pseudo %s esta en curso.\nPor favor intentar mas tarde."},
    /* OWN_FOLDER_REFUSED */
    {"Le dossier chat.%s est un lien\nou appartient \x85 un autre utilisateur\n"
     "l'installation a \x82" "chou\x82" "e !",
     "The folder chat.%s is a link\nor belongs to another user\nInstallation failed !",
     "Der Ordner chat.%s ist ein Verweis\noder geh\x94rt einem anderen Benutzer\n"
     "Installation wird abgebrochen !",
     "La carpeta chat.%s es un enlace\no pertenece a otro usuario\n"
     "la instalacion esta suspendida !"},
    /* OWN_FOLDER_KEPT */
    {"Le dossier chat.%s est un lien\nou appartient \x85 un autre utilisateur.\n"
     "Rien n'a \x82t\x82 supprim\x82.",
     "The folder chat.%s is a link\nor belongs to another user.\nNothing was removed.",
     "Der Ordner chat.%s ist ein Verweis\noder geh\x94rt einem anderen Benutzer.\n"
     "Es wurde nichts entfernt.",
     "La carpeta chat.%s es un enlace\no pertenece a otro usuario.\nNo se elimin\xA2 nada."},
    /* OWN_ASK_REMOVE */
    {"Voulez-vous supprimer Quelmora Chat pour le pseudo %s ?",
     "Do you want to remove Quelmora Chat for the nickname %s?",
     "M\x94" "chten Sie Quelmora Chat f\x81r den Namen %s entfernen?",
     "\xA8Quiere eliminar Quelmora Chat para el pseudo %s?"},
    /* OWN_REMOVED */
    {"Quelmora Chat pour le pseudo %s a \x82t\x82 supprim\x82.",
     "Quelmora Chat for the nickname %s was removed.",
     "Quelmora Chat f\x81r den Namen %s wurde entfernt.",
     "Quelmora Chat para el pseudo %s fue eliminado."},
    /* OWN_NOTHING_INSTALLED */
    {"Quelmora Chat n'est pas install\x82 pour le pseudo %s.",
     "Quelmora Chat is not installed for the nickname %s.",
     "Quelmora Chat ist f\x81r den Namen %s nicht installiert.",
     "Quelmora Chat no est\xA0 instalado para el pseudo %s."},
    /* OWN_IN_USE */
    {"Quelmora Chat pour le pseudo %s est encore ouvert.\n"
     "Fermez-le et r\x82" "essayez. Rien n'a \x82t\x82 supprim\x82.",
     "Quelmora Chat for the nickname %s is still running.\n"
     "Close it and try again. Nothing was removed.",
     "Quelmora Chat f\x81r den Namen %s l\x84uft noch.\n"
     "Schlie\xE1" "en Sie es und versuchen Sie es noch einmal. Es wurde nichts entfernt.",
     "Quelmora Chat para el pseudo %s sigue abierto.\n"
     "Ci\x82rrelo e int\x82ntelo de nuevo. No se elimin\xA2 nada."},
    /* OWN_CANNOT_REMOVE */
    {"Quelmora Chat pour le pseudo %s a \x82t\x82 supprim\x82,\n"
     "mais un fichier, un raccourci ou son entr\x82" "e dans la liste\n"
     "des applications n'a pas pu l'\x88tre.",
     "Quelmora Chat for the nickname %s was removed,\n"
     "but a file, a shortcut or its entry in the list of apps\ncould not be removed.",
     "Quelmora Chat f\x81r den Namen %s wurde entfernt,\n"
     "aber eine Datei, eine Verkn\x81pfung oder der Eintrag in der App-Liste\n"
     "konnte nicht entfernt werden.",
     "Quelmora Chat para el pseudo %s fue eliminado,\n"
     "pero un fichero, un acceso directo o su entrada en la lista de aplicaciones\n"
     "no se pudo eliminar."},
};

const char *own_sentence_text(int32_t n)
{
    return n >= 0 && n < OWN_SENTENCES ? own_sentences[n][itransl_use_language(-1)] : "";
}
