# The one program of unit tests (GoogleTest), made before the folders that give it their tests;
# tests/ adds its support files and finds the tests for ctest. KAVLOR_TESTS=ON (as the presets
# set it) insists on the tests; without GoogleTest it stops with what to install.
find_package(GTest)
if(NOT GTest_FOUND)
    message(FATAL_ERROR "The tests need GoogleTest: scripts/install-deps installs it "
        "(Debian: libgtest-dev), or configure with -DKAVLOR_TESTS=OFF")
endif()
include(GoogleTest)

add_executable(kavlor_tests)
# Beside the other tests' files, in tests/ of the build folder.
set_target_properties(kavlor_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
target_compile_options(kavlor_tests PRIVATE ${kavlor_warnings})
target_link_libraries(kavlor_tests PRIVATE kavlor_driver kavlor_check GTest::gtest
    GTest::gtest_main ${CMAKE_DL_LIBS})
# A cross build's tests run under its emulator, which cannot give a death test the fork or the
# fresh start it needs: those say so and are skipped.
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    target_compile_definitions(kavlor_tests PRIVATE KAVLOR_TESTS_UNDER_EMULATOR)
endif()
list(JOIN kavlor_shipped_string_files " " kavlor_shipped_names)
target_compile_definitions(kavlor_tests PRIVATE
    "KAVLOR_SHIPPED_STRING_FILES=\"${kavlor_shipped_names}\"")
# Each test is bounded on its own, so one that blocks fails by name at once instead of
# holding the whole run to the outer limit; each takes a processor, as every test does.
gtest_discover_tests(kavlor_tests DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 60 ${kavlor_test_processor})
