# The desktops of the Windows tests. A test that needs a display and a Wine prefix to
# itself (the display's focus, keyboard and clipboard; the prefix's registry,
# installation folders and shortcuts) asks for one with the test property
#
#   RESOURCE_GROUPS desktop:1
#
# and ctest's resource allocation runs it only while it holds a desktop that no other
# test holds. Which desktops there are is decided when ctest reads the tree's tests:
#   - under scripts/with-display.sh --slots=N, the N slots that it started, each a
#     display and a prefix of its own, named by the file in WINE_SLOTS_FILE; up to N
#     such tests then run at once, one in each (scripts/slots.sh);
#   - otherwise one desktop, the id 0, which is the run's own display and prefix: such
#     tests then take turns on it.
# A resource file given to ctest on its command line wins over both.
include_guard(GLOBAL)

set(_chat_one_desktop ${CMAKE_BINARY_DIR}/desktop-one.json)
file(CONFIGURE OUTPUT ${_chat_one_desktop} CONTENT
    [[{"version": {"major": 1, "minor": 0}, "local": [{"desktop": [{"id": "0", "slots": 1}]}]}
]])
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/desktops.cmake @ONLY CONTENT [[
# The desktops of this run (written by cmake/desktop_slots.cmake).
if(DEFINED ENV{WINE_SLOTS_FILE})
    set(CTEST_RESOURCE_SPEC_FILE "$ENV{WINE_SLOTS_FILE}")
else()
    set(CTEST_RESOURCE_SPEC_FILE "@_chat_one_desktop@")
endif()
]])
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/desktops.cmake)
