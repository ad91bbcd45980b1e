# Tests of the support library and the message catalogue, included from CMakeLists.txt.

add_executable(vm_test vm_test.cpp)
target_link_libraries(vm_test PRIVATE support_vm GTest::gtest_main)
gtest_discover_tests(vm_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)

add_executable(itransl_test itransl_test.cpp)
target_link_libraries(itransl_test PRIVATE installer_core GTest::gtest_main)
gtest_discover_tests(itransl_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)

if(WIN32)
    add_executable(log_test log_test.cpp)
    target_link_libraries(log_test PRIVATE support text_file GTest::gtest_main)
    gtest_discover_tests(log_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)

    # The report file has one fixed name beside the exe: one report test at a time.
    add_executable(safe_malloc_test safe_malloc_test.cpp)
    target_link_libraries(safe_malloc_test PRIVATE support text_file GTest::gtest_main)
    gtest_discover_tests(safe_malloc_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
        PROPERTIES RESOURCE_LOCK heap1_out)

    add_executable(itransl_init_test itransl_init_test.cpp)
    target_link_libraries(itransl_init_test PRIVATE installer_core GTest::gtest_main)
    gtest_discover_tests(itransl_init_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)

    # The language chosen for real user languages: Wine takes the user's default
    # language id from LC_ALL. Each entry: locale, the id Wine gives it, the expected
    # index and sentence 5. The id proves that the sublanguage really was there.
    add_executable(itransl_language_probe itransl_language_probe.cpp)
    target_link_libraries(itransl_language_probe PRIVATE installer_core)
    foreach(case
            "de_DE:0407:2:Fehler" "de_CH:0807:2:Fehler" "de_AT:0C07:2:Fehler"
            "de_LU:1007:2:Fehler" "fr_FR:040C:0:Erreur" "fr_CA:0C0C:0:Erreur"
            "fr_BE:080C:0:Erreur" "fr_CH:100C:0:Erreur" "es_ES:0C0A:3:Error"
            "es_MX:080A:3:Error" "es_AR:2C0A:3:Error" "en_US:0409:1:Error" "en_GB:0809:1:Error"
            "it_IT:0410:1:Error" "pt_BR:0416:1:Error" "nl_NL:0413:1:Error")
        string(REPLACE ":" ";" fields "${case}")
        list(GET fields 0 locale)
        list(GET fields 1 id)
        list(GET fields 2 index)
        list(GET fields 3 title)
        add_test(NAME itransl_language.${locale} COMMAND itransl_language_probe)
        set_tests_properties(itransl_language.${locale} PROPERTIES
            ENVIRONMENT "LC_ALL=${locale}.UTF-8"
            PASS_REGULAR_EXPRESSION
            "id ${id} before Erreur after ${title}\r?\nlanguage ${index}\r?\n")
    endforeach()
endif()
