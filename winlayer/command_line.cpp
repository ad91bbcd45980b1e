// The command line split into words, without the window system.
#include "command_line.h"

#include <stdlib.h>
#include <string.h>

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

}  // namespace

int32_t split_command_line(const char *line, char **words, int32_t room)
{
    int32_t count = 0;
    const char *p = line ? line : "";
    for (;;) {
        while (is_blank(*p))
            p++;
        if (*p == 0)
            return count;
        const char *start;
        size_t length;
        if (*p == '"') {
            // There is no escape: a quoted word ends at the next quote, and what
            // follows the closing quote starts the next word.
            start = ++p;
            while (*p && *p != '"')
                p++;
            length = (size_t)(p - start);
            if (*p == '"')
                p++;
        } else {
            start = p;
            while (*p && !is_blank(*p))
                p++;
            length = (size_t)(p - start);
        }
        if (words && count < room) {
            char *copy = (char *)malloc(length + 1);
            if (copy) {
                memcpy(copy, start, length);
                copy[length] = 0;
            }
            words[count] = copy;
        }
        count++;
    }
}
