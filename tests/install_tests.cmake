# Tests of the shell helpers and the installation, under Wine against the real
# registry and shell. They share the registry's Shell Folders values, the windows of
# class "C" and the installation directories, so they run one at a time.
add_library(install_test_helpers STATIC install_helpers.cpp)
target_link_libraries(install_test_helpers PUBLIC support text_file ole32 uuid)

add_executable(install_test shell_test.cpp install_test.cpp)
target_link_libraries(install_test PRIVATE installer_steps client_image install_test_helpers
                      codec_test_helpers GTest::gtest_main)
target_compile_definitions(install_test PRIVATE SAMPLE_CLIENT_FILE="$<TARGET_FILE:sample_client>")
gtest_discover_tests(install_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                     PROPERTIES RESOURCE_LOCK installation)

# The same installation with each bad image.
foreach(variant damaged altered)
    add_executable(install_${variant}_test install_damaged_test.cpp)
    target_link_libraries(install_${variant}_test PRIVATE installer_steps client_image_${variant}
                          install_test_helpers GTest::gtest_main)
    gtest_discover_tests(install_${variant}_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         TEST_SUFFIX .${variant} PROPERTIES RESOURCE_LOCK installation)
endforeach()
