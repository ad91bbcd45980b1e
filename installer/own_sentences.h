// The setup program's own sentences, beyond the catalogue: the ends that the catalogue
// has no sentence for, and the uninstaller's question and answers. Four languages in
// the catalogue's order and code page (850); the catalogue itself stays as it is.
//
// Used by: the setup dialog (setup.cpp) and the uninstaller's boxes (uninstall_box.cpp),
// through the table of run ends (run_end.h).
#pragma once

#include <stdint.h>

#include "itransl.h"

// Each holds one "%s" for the nickname.
enum own_sentence : int8_t {
    OWN_BUSY,               // another run for the nickname still works
    OWN_FOLDER_REFUSED,     // installing: the folder is a link or another user's
    OWN_FOLDER_KEPT,        // uninstalling: the same, nothing was removed
    OWN_ASK_REMOVE,         // the uninstaller's question
    OWN_REMOVED,            // everything was removed
    OWN_NOTHING_INSTALLED,  // nothing is installed for the nickname
    OWN_IN_USE,             // the client is running and did not close
    OWN_CANNOT_REMOVE,      // something stays
    OWN_SENTENCES
};

extern const char *const own_sentences[OWN_SENTENCES][ITRANSL_LANGUAGES];

// Own sentence n in the current language of the catalogue.
const char *own_sentence_text(int32_t n);
