// Key translation: real key presses (SendInput) reach the probe's window, and the codes
// that come out of its input queue are those of the key table, in order. Alt+F4 then
// closes the window, and the process ends with status 0.
#include <gtest/gtest.h>

#include <stdio.h>

#include "probe_runner.h"

namespace {

struct key_case {
    const char *press;  // as probe_keys.cpp spells it
    int code;
};

const key_case cases[] = {
    {"back", 8},           {"ctrl+back", 127},     {"tab", 9},
    {"shift+tab", -15},    {"ctrl+tab", -148},     {"ctrl+shift+tab", -15},  // Shift first
    {"enter", 13},         {"ctrl+enter", 10},     {"esc", 27},
    {"pgup", -73},         {"ctrl+pgup", -132},    {"alt+pgup", -153},
    {"pgdn", -81},         {"ctrl+pgdn", -118},    {"alt+pgdn", -161},
    {"end", -79},          {"ctrl+end", -117},     {"alt+end", -159},
    {"home", -71},         {"ctrl+home", -119},    {"alt+home", -151},
    {"left", -75},         {"ctrl+left", -115},    {"alt+left", -75},
    {"up", -72},           {"shift+up", -72},      {"right", -77},
    {"ctrl+right", -116},  {"down", -80},          {"ins", -82},
    {"shift+ins", 22},     {"ctrl+ins", -146},     {"alt+ins", -162},
    {"del", -83},          {"ctrl+del", -147},     {"alt+del", -163},
    {"f1", -59},           {"f10", -68},           {"shift+f1", -84},
    {"shift+f10", -93},    {"ctrl+f1", -94},       {"ctrl+f10", -103},
    {"alt+f1", -104},      {"alt+f10", -113},      {"f11", -133},
    {"f12", -134},         {"shift+f11", -135},    {"shift+f12", -136},
    {"ctrl+f11", -137},    {"ctrl+f12", -138},     {"alt+f11", -139},
    {"alt+f12", -140},     {"alt+q", -337},        {"alt+a", -321},
    {"alt+z", -346},       {"shift+alt+q", -337},  {"q", 'q'},  // a letter is a character
    {"ctrl+c", 3},         {"ctrl+t", 20},         {"ctrl+v", 22},
    {"char:e9", 130},  // e acute, typed as a character, in code page 850
    {"char:f8", 155},  // o slash: 850 has it, 437 has not
};

std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

TEST(Keys, RealKeyPressesQueueTheirCodesAndAltF4EndsTheProgram)
{
    std::string arguments;
    std::vector<std::string> expected;
    for (const key_case &c : cases) {
        arguments += std::string(" ") + c.press;
        char line[32];
        snprintf(line, sizeof line, "key %d", c.code);
        expected.push_back(line);
    }
    expected.push_back("key 122");  // the driver's closing "z"

    int status = -1;
    // The test runs as a Swiss German user (LC_ALL, set by the build), whose OEM code
    // page is 850; the probe inherits it.
    std::vector<std::string> report = run_probe("keys", arguments, &status);
    // One line each, so that a failure shows the codes that differ.
    EXPECT_EQ(joined(report), joined(expected));
    // Closed by Alt+F4 while waiting for input: status 0, and app_main never returned.
    EXPECT_EQ(status, 0);
}

}  // namespace
