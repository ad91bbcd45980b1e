/*
 * Reads a text file whole and cuts text into lines for comparison.
 */
#include "text_file.h"

#include <stdio.h>

std::string read_text(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "r");
    if (!f)
        return "<missing>";
    std::string text;
    for (int c; (c = fgetc(f)) != EOF;)
        text += (char)c;
    fclose(f);
    return text;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
        lines.push_back(text.substr(start, at - start));
    // Text after the last line feed is a line too: "a\nb" gives two lines, "a\n" one.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}
