// The table of run ends.
#include "run_end.h"

#define SETUP_RUN_END_ROW(name, status, sentence, own, help, readme) \
    {status, (int8_t)(sentence), (int8_t)(own), help},
const run_end_row run_ends[RUN_END_COUNT] = {SETUP_RUN_ENDS(SETUP_RUN_END_ROW)};
#undef SETUP_RUN_END_ROW
