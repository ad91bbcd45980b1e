// Start-up of the message catalogue: the completeness check and the user's language.
#include <stdlib.h>

#include <windows.h>

#include "itransl.h"
#include "log.h"

void itransl_check_table(const itransl_table *table)
{
    int32_t gap = itransl_first_gap(table);
    if (gap >= 0) {
        log_printf("error: itransl : sentence %d is null\n", (int)gap);
        exit(-1);
    }
}

int32_t itransl_init(void)
{
    itransl_check_table(&itransl_catalogue);
    return itransl_use_language_id(GetUserDefaultLangID());
}
