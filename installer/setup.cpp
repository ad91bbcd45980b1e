// The setup program's main procedure: the nickname dialog, the installation and the
// message that reports it; or, with "/nick=NAME" on the command line, the same
// installation without the window. The stub, which carries no client, says so and ends.
#include <stdio.h>
#include <string.h>

#include <windows.h>

#include "install.h"
#include "itransl.h"
#include "nickname.h"
#include "own_image.h"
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

// The exit status of a command line that names the nickname option without "=NAME".
const UINT EXIT_USAGE = 2;
// The exit status of the stub, which has nothing to install.
const UINT EXIT_NO_CLIENT = 1;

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
    // A failed installation's outcome is the number of the sentence that explains it.
    message_box(itransl_sentence(SENTENCE_ERROR_TITLE), itransl_sentence(outcome),
                itransl_sentence(SENTENCE_FAILURE_BUTTON));
    return -1;
}

int run_dialog(int32_t language)
{
    build_screen();
    char nickname[NICKNAME_BUFFER];
    if (!ask_nickname(nickname)) {
        close_screen();
        return -1;
    }
    return report(install_client(nickname, language), nickname);
}

// The installation for a nickname from the command line: the dialog's check and the
// same steps, with nothing shown. Returns the exit status: 0 on success, else the
// sentence number of the refusal or of the failed step.
UINT install_unattended(const char *nickname, int32_t language)
{
    int32_t refusal = nickname_refusal(nickname);
    if (refusal != NICKNAME_ACCEPTED)
        return (UINT)refusal;
    int32_t outcome = install_client(nickname, language);
    return outcome == OUTCOME_SUCCESS ? 0 : (UINT)outcome;
}

}  // namespace

int app_main(int argc, char **argv)
{
    int32_t language = itransl_init();
    const char *nickname = nullptr;
    int32_t option = nickname_option(argc, argv, &nickname);
    // The window stays hidden: it is shown only once a screen waits for an event. The
    // process ends here, since the win layer would end it with status 0. A script that
    // misspells the option gets a status rather than a window that nobody sees.
    if (option == NICK_OPTION_MALFORMED)
        ExitProcess(EXIT_USAGE);
    // A damaged client is found by the installation (outcome 11); a missing one, before
    // anything is asked. The system's box, as the program's window is still hidden.
    CarriedClient client;
    if (find_own_client(&client) == CARRIER_ERR_NO_CLIENT) {
        if (option != NICK_OPTION_GIVEN)
            MessageBoxA(nullptr, no_client_text, no_client_title, MB_OK | MB_ICONERROR);
        ExitProcess(EXIT_NO_CLIENT);
    }
    if (option == NICK_OPTION_GIVEN)
        ExitProcess(install_unattended(nickname, language));
    return run_dialog(language);
}
