# chat_add_gtest: one GoogleTest executable and its tests, registered with ctest.
#
#   chat_add_gtest(NAME
#                  SOURCES file...
#                  [LIBRARIES target...]
#                  [TEST_SUFFIX suffix]
#                  [PROPERTIES property value...])
#
# Builds NAME from SOURCES, linked with LIBRARIES and GTest::gtest_main (which provides
# main), and registers each of its tests as a ctest test of the same name (plus
# TEST_SUFFIX, for several executables built from one source). The tests are listed
# when ctest runs (PRE_TEST), not at build time: in the Windows tree listing goes
# through Wine, and the first program run in a fresh prefix sets the prefix up, which
# is what the 120 s allow for. PROPERTIES are set on every test of the executable, for
# example RESOURCE_LOCK with a name, so that tests sharing a file run one at a time, or
# RESOURCE_GROUPS desktop:1 for tests that need a display and a Wine prefix to themselves
# (cmake/desktop_slots.cmake).
#
# Anything else the target needs (compile definitions, dependencies) is set on it
# afterwards with the usual target_... commands.
include_guard(GLOBAL)
include(GoogleTest)

function(chat_add_gtest name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_SUFFIX" "SOURCES;LIBRARIES;PROPERTIES")
    if(arg_UNPARSED_ARGUMENTS OR NOT arg_SOURCES)
        message(FATAL_ERROR "chat_add_gtest(${name}): SOURCES needed; unknown: ${arg_UNPARSED_ARGUMENTS}")
    endif()
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest_main)
    set(extra)
    if(arg_TEST_SUFFIX)
        list(APPEND extra TEST_SUFFIX ${arg_TEST_SUFFIX})
    endif()
    if(arg_PROPERTIES)
        list(APPEND extra PROPERTIES ${arg_PROPERTIES})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 ${extra})
endfunction()
