// The setup program's main procedure: the nickname dialog, the installation and the
// message that reports it; or, with "/nick=NAME" on the command line, the same
// installation without the window, and with "/uninstall=NAME" its removal. The stub,
// which carries no client, removes installations: without options, from its
// installation's folder, after asking; elsewhere it says that it installs none. How each
// run ends, and its exit status, is in the table of run ends (run_end.h).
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
#include "uninstall_box.h"
#include "winlayer.h"

namespace {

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
    HELP_BUFFER = 1536,
};

const char ok_label[] = " OK ";
const char info_title[] = " INFO ";

// For whoever starts the stub: it is the program that setup programs are made from.
const char no_client_text[] =
    "This program is the setup program without a client to install.\n\n"
    "Make a setup program from it with the pack tool:\n"
    "pack --setup setup-stub.exe CLIENT.exe setup.exe";
const char setup_title[] = "Setup";

// For whoever asks with /? or /help: the options, then what each exit status means
// (from the table of run ends).
const char help_options[] =
    "setup.exe [/nick=NAME | /uninstall=NAME]\n    [/lang=CODE] [/log=PATH]\n\n"
    "/nick=NAME: install for NAME, showing nothing\n"
    "/uninstall=NAME: remove it, showing nothing\n"
    "/lang=fr, en, de or es: the language\n"
    "/log=PATH: log the run to the file PATH\n"
    "/? or /help: this box\n"
    "Without /nick= the window asks for the nickname.\n\n"
    "Exit status:";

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
        message_box(itransl_sentence(SENTENCE_ERROR_TITLE),
                    itransl_sentence(run_ends[refusal].sentence), ok_label);
        // Enter or Tab moved the focus onto the button on the way here: it goes back
        // to the field, caret at the end, so the nickname can be corrected at once.
        focus_object(NICKNAME_ID);
    }
}

// Shows the installation's end; returns 0 for success, -1 for a failure. Keys typed
// while the installation ran are dropped first: an Enter pressed during the wait for a
// running client must not dismiss the box before it has been read.
int report(run_end end, const char *nickname)
{
    drop_typed_keys();
    const run_end_row &row = run_ends[end];
    char message[MESSAGE_BUFFER];
    snprintf(message, sizeof message,
             row.own != NO_SENTENCE ? own_sentence_text(row.own) : itransl_sentence(row.sentence),
             nickname);
    if (end == OUTCOME_SUCCESS) {
        message_box(info_title, message, ok_label);
        return 0;
    }
    message_box(itransl_sentence(SENTENCE_ERROR_TITLE), message,
                itransl_sentence(SENTENCE_FAILURE_BUTTON));
    return -1;
}

// The installation, once no other run for the nickname works, with its outcome in the
// log.
run_end install_logged(const char *nickname, int32_t language)
{
    run_end end = take_run_lock(nickname, RUN_LOCK_WAIT_MS)
                      ? install_client(nickname, language)
                      : OUTCOME_BUSY;
    log_printf("info: setup : installation for %s ends with status %u\n", nickname,
               exit_status(end));
    return end;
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
// same steps, with nothing shown.
run_end install_unattended(const char *nickname, int32_t language)
{
    int32_t refusal = nickname_refusal(nickname);
    return refusal != NICKNAME_ACCEPTED ? (run_end)refusal : install_logged(nickname, language);
}

// The removal for a nickname from the command line, with the same check.
run_end uninstall_unattended(const char *nickname)
{
    int32_t refusal = nickname_refusal(nickname);
    return refusal != NICKNAME_ACCEPTED ? (run_end)refusal : uninstall_one_run(nickname);
}

// The log that /log=PATH asks for: date and time at each line, and one earlier
// generation kept beside it as PATH.old once it passes LOG_LIMIT bytes. False when
// the file cannot be opened or made (or its name is too long).
enum { LOG_LIMIT = 1 << 20 };
bool open_log(const char *path)
{
    char backup[LOG_NAME_MAX];
    return snprintf(backup, sizeof backup, "%s.old", path) < (int)sizeof backup &&
           log_open(path, backup, LOG_LIMIT, 1, 1, 0) == 0;
}

// Ends the process with the end's status: the window is never shown, since only a
// screen that waits for an event shows it, and the win layer would end with status 0.
void end_with(run_end end)
{
    log_printf("info: setup : exit status %u\n", exit_status(end));
    log_close();
    ExitProcess(exit_status(end));
}

// The help box, then the end.
void show_help()
{
    char text[HELP_BUFFER];
    int n = snprintf(text, sizeof text, "%s", help_options);
    for (const run_end_row &row : run_ends) {
        if (row.help[0] && n < (int)sizeof text)
            n += snprintf(text + n, sizeof text - n, "\n%u %s", row.status, row.help);
    }
    MessageBoxA(nullptr, text, setup_title, MB_OK | MB_ICONINFORMATION);
    end_with(END_HELP);
}

}  // namespace

int app_main(int argc, char **argv)
{
    setup_options options;
    parse_options(argc, argv, &options);
    // A log that was asked for and cannot be kept: a script would believe in a record
    // that never comes. Nothing is done.
    if (options.log_path && !open_log(options.log_path))
        end_with(END_NO_LOG);
    int32_t language = itransl_init();
    if (options.language >= 0)
        language = itransl_use_language(options.language);
    log_printf("info: setup : language %s\n", language_code(language));
    if (options.help)
        show_help();
    remove_moved_uninstallers();
    // A script that misspells an option gets a status rather than a window that nobody
    // sees; and one run does one thing.
    if (options.malformed || (options.nickname && options.uninstall))
        end_with(END_USAGE);
    // The uninstaller is the stub: removing needs no client.
    if (options.uninstall)
        end_with(uninstall_unattended(options.uninstall));
    // A damaged client is found by the installation (outcome 11); a missing one, before
    // anything is asked. The system's box, as the program's window is still hidden.
    CarriedClient client;
    if (find_own_client(&client) == CARRIER_ERR_NO_CLIENT) {
        char nickname[OWN_NICKNAME_BUFFER];
        if (!options.nickname && runs_from_installation(nickname))
            end_with(uninstall_asking(nickname));
        if (!options.nickname)
            MessageBoxA(nullptr, no_client_text, setup_title, MB_OK | MB_ICONERROR);
        end_with(END_NO_CLIENT);
    }
    if (options.nickname)
        end_with(install_unattended(options.nickname, language));
    return run_dialog(language);
}
