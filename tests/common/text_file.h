// Text files written by the code under test (logs, reports), read back for comparison.
#pragma once

#include <string>
#include <vector>

// The whole file, read in text mode (CR LF becomes LF on Windows); "<missing>" when it
// cannot be opened.
std::string read_text(const std::string &path);

// The lines of a text, without their line feeds.
std::vector<std::string> lines_of(const std::string &text);
