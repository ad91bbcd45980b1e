// Prints the language that the catalogue chooses for the user running it, so that
// tests can run it under different user languages.
#include <stdio.h>

#include <windows.h>

#include "itransl.h"

int main(void)
{
    const char *before = itransl_sentence(5);
    int32_t language = itransl_init();
    printf("id %04X before %s after %s\nlanguage %d\n", (unsigned)GetUserDefaultLangID(),
           before, itransl_sentence(5), (int)language);
    return 0;
}
