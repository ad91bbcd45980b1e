// One run per nickname at a time. Installing and removing the same nickname touch the
// same folder, shortcuts and entry: two runs side by side (a script's install beside
// a person's uninstall, two users of one machine) would leave a mix of both. Each run
// first holds a lock named after the nickname, for every session of the machine,
// until it ends; runs for other nicknames never wait for it.
#pragma once

#include <stdint.h>

enum {
    RUN_LOCK_WAIT_MS = 60000,  // how long a run waits for another one to end
    RUN_LOCK_NAME_BUFFER = 64,
};

// The lock's object name for nickname: the machine-wide namespace and the nickname in
// lower case (the folder chat.Bob is chat.bob), in RUN_LOCK_NAME_BUFFER bytes.
void run_lock_name(const char *nickname, char name[RUN_LOCK_NAME_BUFFER]);

// Takes nickname's lock, waiting at most wait_ms for the run that holds it to end; the
// lock is then held until the process ends. True when held (also when the run before
// ended without letting go, killed say: what it left is what this run finds); false
// when the wait ran out or the lock cannot be made.
bool take_run_lock(const char *nickname, uint32_t wait_ms);
