// The setup program's main procedure: the nickname dialog, the installation and the
// message that reports it; or, with "/nick=NAME" on the command line, the same
// installation without the window, and with "/uninstall=NAME" its removal. The stub,
// which carries no client, removes installations and says that it installs none.
#include <stdio.h>
#include <string.h>

#include <windows.h>

#include "install.h"
#include "itransl.h"
#include "log.h"
#include "nickname.h"
#include "options.h"
#include "own_image.h"
#include "run_lock.h"
#include "uninstall.h"
#include "winlayer.h"

namespace {

// Sentences of the catalogue that the dialog shows.
enum {
    SENTENCE_TITLE = 0,
    SENTENCE_PROMPT = 3,
    SENTENCE_CONTINUE = 4,
    SENTENCE_ERROR_TITLE = 5,
    SENTENCE_FAILURE_BUTTON = 9,
    SENTENCE_SUCCESS = 14,  // holds one "%s" for the nickname
};

// The screen, in pixels. Object heights and the button's place follow the font height.
enum {
    FONT_HEIGHT = 24,
    SCREEN_WIDTH = 750,  // the window's outer size
    SCREEN_HEIGHT = 550,
    PROMPT_ID = 100,
    NICKNAME_ID = 200,
    CONTINUE_ID = 400,
    NICKNAME_BUFFER = 128,
    MESSAGE_BUFFER = 512,
};

// The exit status of a mistake in the command line: an option named without "=VALUE",
// or both /nick= and /uninstall=.
const UINT EXIT_USAGE = 2;
// The exit status of the stub, which has nothing to install.
const UINT EXIT_NO_CLIENT = 1;

// The texts of the outcomes that the catalogue has no sentence for, by language index,
// in code page 850; each holds one "%s" for the nickname.
const char *const busy_text[ITRANSL_LANGUAGES] = {
    "Une autre installation pour le pseudo %s est en cours.\n"
    "Veuillez r\x82" "essayer plus tard.",
    "Another installation for the nickname %s is running.\nPlease try again later.",
    "Eine andere Installation f\x81r den Namen %s l\x84uft noch.\n"
    "Bitte versuchen Sie es sp\x84ter noch einmal.",
    "Otra instalacion para el pseudo %s esta en curso.\nPor favor intentar mas tarde.",
};
const char *const folder_refused_text[ITRANSL_LANGUAGES] = {
    "Le dossier chat.%s est un lien\nou appartient \x85 un autre utilisateur\n"
    "l'installation a \x82" "chou\x82" "e !",
    "The folder chat.%s is a link\nor belongs to another user\nInstallation failed !",
    "Der Ordner chat.%s ist ein Verweis\noder geh\x94rt einem anderen Benutzer\n"
    "Installation wird abgebrochen !",
    "La carpeta chat.%s es un enlace\no pertenece a otro usuario\n"
    "la instalacion esta suspendida !",
};

const char ok_label[] = " OK ";
const char info_title[] = " INFO ";

// For whoever starts the stub: it is the program that setup programs are made from.
const char no_client_text[] =
    "This program is the setup program without a client to install.\n\n"
    "Make a setup program from it with the pack tool:\n"
    "pack --setup setup-stub.exe CLIENT.exe setup.exe";
const char no_client_title[] = "Setup";

// The window centred on the display (a display narrower than the window gives a
// negative x), the prompt, the nickname field and the continue button. The field is
// the first object that takes the focus, so it has it from the start.
void build_screen()
{
    set_font("Tahoma", FONT_HEIGHT);
    int32_t display_width = 0, display_height = 0;
    get_display_size(&display_width, &display_height);
    create_screen((display_width - SCREEN_WIDTH) / 2, (display_height - SCREEN_HEIGHT) / 2,
                  SCREEN_WIDTH, SCREEN_HEIGHT, itransl_sentence(SENTENCE_TITLE));
    create_text(120, 100, 240, FONT_HEIGHT, PROMPT_ID);
    text_put(itransl_sentence(SENTENCE_PROMPT), PROMPT_ID);
    create_edit(360, 100, 160, FONT_HEIGHT + 4, NICKNAME_MAX, NICKNAME_ID);
    create_button(280, 4 * FONT_HEIGHT + 140, 160, FONT_HEIGHT + 8,
                  itransl_sentence(SENTENCE_CONTINUE), CONTINUE_ID);
}

// A click on the button, and Enter or Tab in the field (the win layer reports the focus
// moving onto the button), both ask for the nickname to be checked.
bool asks_for_check(const event &ev)
{
    return (ev.type == EV_BUTTON_PRESSED || ev.type == EV_OBJECT_FOCUSED) &&
           ev.id == CONTINUE_ID;
}

// Waits until the field holds an acceptable nickname, which it copies into nickname
// (NICKNAME_BUFFER bytes, zero-filled, so it ends in a zero), and returns true; false
// on Escape. A refused nickname is explained in a box and the field is left as it was,
// with the focus in it.
bool ask_nickname(char *nickname)
{
    for (;;) {
        event ev;
        get_event(&ev);
        if (ev.type == EV_COMMAND && ev.code == CMD_CANCEL)
            return false;
        if (!asks_for_check(ev))
            continue;
        edit_get(nickname, NICKNAME_BUFFER, NICKNAME_ID);
        int32_t refusal = nickname_refusal(nickname);
        if (refusal == NICKNAME_ACCEPTED)
            return true;
        message_box(itransl_sentence(SENTENCE_ERROR_TITLE), itransl_sentence(refusal), ok_label);
        // Enter or Tab moved the focus onto the button on the way here: it goes back
        // to the field, caret at the end, so the nickname can be corrected at once.
        focus_object(NICKNAME_ID);
    }
}

// Shows the installation's outcome; returns 0 for success, -1 for a failure. Keys
// typed while the installation ran are dropped first: an Enter pressed during the wait
// for a running client must not dismiss the box before it has been read.
int report(int32_t outcome, const char *nickname)
{
    drop_typed_keys();
    if (outcome == OUTCOME_SUCCESS) {
        char message[MESSAGE_BUFFER];
        snprintf(message, sizeof message, itransl_sentence(SENTENCE_SUCCESS), nickname);
        message_box(info_title, message, ok_label);
        return 0;
    }
    // A failed installation's outcome is the number of the sentence that explains it,
    // but for the outcomes beyond the catalogue.
    const char *text = itransl_sentence(outcome);
    char message[MESSAGE_BUFFER];
    const char *const *own = outcome == OUTCOME_BUSY             ? busy_text
                             : outcome == OUTCOME_FOLDER_REFUSED ? folder_refused_text
                                                                 : nullptr;
    if (own) {
        snprintf(message, sizeof message, own[itransl_use_language(-1)], nickname);
        text = message;
    }
    message_box(itransl_sentence(SENTENCE_ERROR_TITLE), text,
                itransl_sentence(SENTENCE_FAILURE_BUTTON));
    return -1;
}

// The installation, once no other run for the nickname works, with its outcome in the
// log.
int32_t install_logged(const char *nickname, int32_t language)
{
    int32_t outcome = take_run_lock(nickname, RUN_LOCK_WAIT_MS)
                          ? install_client(nickname, language)
                          : OUTCOME_BUSY;
    log_printf("info: setup : installation for %s ends with outcome %d\n", nickname,
               (int)outcome);
    return outcome;
}

int run_dialog(int32_t language)
{
    build_screen();
    char nickname[NICKNAME_BUFFER];
    if (!ask_nickname(nickname)) {
        close_screen();
        log_printf("info: setup : cancelled\n");
        return -1;
    }
    return report(install_logged(nickname, language), nickname);
}

// The installation for a nickname from the command line: the dialog's check and the
// same steps, with nothing shown. Returns the exit status: 0 on success, else the
// sentence number of the refusal or of the failed step.
UINT install_unattended(const char *nickname, int32_t language)
{
    int32_t refusal = nickname_refusal(nickname);
    if (refusal != NICKNAME_ACCEPTED)
        return (UINT)refusal;
    int32_t outcome = install_logged(nickname, language);
    return outcome == OUTCOME_SUCCESS ? 0 : (UINT)outcome;
}

// The removal for a nickname from the command line, with the same check; the exit
// status is the refusal's sentence number or the uninstallation's outcome.
UINT uninstall_unattended(const char *nickname)
{
    int32_t refusal = nickname_refusal(nickname);
    if (refusal != NICKNAME_ACCEPTED)
        return (UINT)refusal;
    if (!take_run_lock(nickname, RUN_LOCK_WAIT_MS))
        return UNINSTALL_BUSY;
    return (UINT)uninstall_client(nickname);
}

// The log that /log=PATH asks for: date and time at each line, and one earlier
// generation kept beside it as PATH.old once it passes LOG_LIMIT bytes. A path that
// cannot be opened gives no log and changes nothing else.
enum { LOG_LIMIT = 1 << 20 };
void open_log(const char *path)
{
    char backup[LOG_NAME_MAX];
    if (snprintf(backup, sizeof backup, "%s.old", path) < (int)sizeof backup)
        log_open(path, backup, LOG_LIMIT, 1, 1, 0);
}

// Ends the process with status: the window is never shown, since only a screen that
// waits for an event shows it, and the win layer would end with status 0.
void end_with(UINT status)
{
    log_printf("info: setup : exit status %u\n", status);
    log_close();
    ExitProcess(status);
}

}  // namespace

int app_main(int argc, char **argv)
{
    setup_options options;
    parse_options(argc, argv, &options);
    if (options.log_path)
        open_log(options.log_path);
    int32_t language = itransl_init();
    if (options.language >= 0)
        language = itransl_use_language(options.language);
    log_printf("info: setup : language %s\n", language_code(language));
    remove_moved_uninstallers();
    // A script that misspells an option gets a status rather than a window that nobody
    // sees; and one run does one thing.
    if (options.malformed || (options.nickname && options.uninstall))
        end_with(EXIT_USAGE);
    // The uninstaller is the stub: removing needs no client.
    if (options.uninstall)
        end_with(uninstall_unattended(options.uninstall));
    // A damaged client is found by the installation (outcome 11); a missing one, before
    // anything is asked. The system's box, as the program's window is still hidden.
    CarriedClient client;
    if (find_own_client(&client) == CARRIER_ERR_NO_CLIENT) {
        if (!options.nickname)
            MessageBoxA(nullptr, no_client_text, no_client_title, MB_OK | MB_ICONERROR);
        end_with(EXIT_NO_CLIENT);
    }
    if (options.nickname)
        end_with(install_unattended(options.nickname, language));
    return run_dialog(language);
}
