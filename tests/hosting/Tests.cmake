# The hosting tests: a host of their own that loads the built VST3 and LV2 bundles the
# way a host application does. It links the framework built with its VST3 and LV2 hosting
# switched on and none of the instrument's code: the products carry no hosting code, and
# the host shares nothing with the binaries it loads.

# The framework as a host builds it, compiled once into a library of its own for every
# test host (these tests, and the test of the system-wide install in tests/package).
add_library(quorvane_host_framework STATIC)
target_link_libraries(quorvane_host_framework
    PRIVATE
        juce::juce_audio_processors
    PUBLIC
        PkgConfig::QUORVANE_CODECS
        PkgConfig::QUORVANE_X11
        juce::juce_recommended_config_flags)
target_compile_definitions(quorvane_host_framework PUBLIC
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_LOG_ASSERTIONS=1)
target_compile_options(quorvane_host_framework PUBLIC $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)
# The hosts compile against the same module headers and settings, without compiling the
# modules again.
add_library(quorvane_host INTERFACE)
target_link_libraries(quorvane_host INTERFACE quorvane_host_framework)
target_include_directories(quorvane_host INTERFACE
    $<TARGET_PROPERTY:quorvane_host_framework,INCLUDE_DIRECTORIES>)
target_compile_definitions(quorvane_host INTERFACE
    $<TARGET_PROPERTY:quorvane_host_framework,COMPILE_DEFINITIONS>)

add_executable(quorvane_hosting_tests
    ${CMAKE_CURRENT_LIST_DIR}/test_hosting.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_exports.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_main.cpp)
set_source_files_properties(
    ${CMAKE_CURRENT_LIST_DIR}/test_hosting.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_exports.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_main.cpp
    PROPERTIES COMPILE_OPTIONS "${QUORVANE_WARNINGS}")
# The parameter catalogue is a header of constants; nothing of the processor is compiled.
target_include_directories(quorvane_hosting_tests PRIVATE ${CMAKE_SOURCE_DIR}/source/processor)
target_compile_definitions(quorvane_hosting_tests PRIVATE
    QUORVANE_VST3_BUNDLE="$<TARGET_FILE_DIR:Quorvane_VST3>/../.."
    QUORVANE_VST3_BINARY="$<TARGET_FILE:Quorvane_VST3>"
    QUORVANE_LV2_DIR="$<TARGET_FILE_DIR:Quorvane_LV2>/.."
    QUORVANE_LV2_BINARY="$<TARGET_FILE:Quorvane_LV2>"
    QUORVANE_LV2_URI="${QUORVANE_LV2URI}"
    QUORVANE_STANDALONE_BINARY="$<TARGET_FILE:Quorvane_Standalone>")
target_link_libraries(quorvane_hosting_tests PRIVATE quorvane_host GTest::gtest)
add_dependencies(quorvane_hosting_tests Quorvane_VST3 Quorvane_LV2 Quorvane_Standalone)

# The hosts see this build's bundles and nothing the user has installed: the runner gives
# its process a home, settings and data folders of its own under the build tree.
target_compile_definitions(quorvane_hosting_tests PRIVATE QUORVANE_TEST_HOME="${CMAKE_BINARY_DIR}/test-home")
gtest_discover_tests(quorvane_hosting_tests DISCOVERY_TIMEOUT 120)

# lilv, the library most LV2 hosts use, must find the bundle by its URI.
add_test(NAME LV2Bundle.ListedByLv2info
    COMMAND sh -c "LV2_PATH='$<TARGET_FILE_DIR:Quorvane_LV2>/..:/usr/lib/lv2' lv2info '${QUORVANE_LV2URI}' | grep -E 'Name: +Quorvane$' && LV2_PATH='$<TARGET_FILE_DIR:Quorvane_LV2>/..:/usr/lib/lv2' lv2info '${QUORVANE_LV2URI}' | grep -E 'Class: +Instrument Plugin'")
set_tests_properties(LV2Bundle.ListedByLv2info PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home")
