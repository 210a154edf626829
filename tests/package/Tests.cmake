# The system-wide install, loaded through the framework's hosting classes. The tests run
# only where QUORVANE_INSTALLED_PREFIX names the install (scripts/package-check.sh sets it
# after installing the Debian package); elsewhere they are skipped.
add_executable(quorvane_installed_tests ${CMAKE_CURRENT_LIST_DIR}/test_installed_plugin.cpp)
# A host: the framework with its VST3 and LV2 hosting (tests/hosting), none of the instrument's code.
target_link_libraries(quorvane_installed_tests PRIVATE quorvane_host GTest::gtest)
target_compile_definitions(quorvane_installed_tests PRIVATE QUORVANE_LV2_URI="${QUORVANE_LV2URI}")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/test_installed_plugin.cpp PROPERTIES COMPILE_OPTIONS "${QUORVANE_WARNINGS}")
gtest_discover_tests(quorvane_installed_tests DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data-home")

# The package's copyright file carries the embedded typefaces' licences.
add_test(NAME Package.CopyrightCarriesTheTypefaceLicences
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/check_copyright.py ${CMAKE_SOURCE_DIR}/resources/linux/copyright
            ${QUORVANE_FONT_LICENCES})
