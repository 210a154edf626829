# The hosting tests: a host of their own that loads the built VST3 and LV2 bundles the
# way a host application does. It compiles the framework with its VST3 and LV2 hosting
# switched on and links none of the instrument's code: the products carry no hosting
# code, and the host shares nothing with the binaries it loads.
juce_add_console_app(quorvane_hosting_tests PRODUCT_NAME "QuorvaneHostingTests")
target_sources(quorvane_hosting_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/test_hosting.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_exports.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_main.cpp)
set_source_files_properties(
    ${CMAKE_CURRENT_LIST_DIR}/test_hosting.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_exports.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_main.cpp
    TARGET_DIRECTORY quorvane_hosting_tests
    PROPERTIES COMPILE_OPTIONS "${QUORVANE_WARNINGS}")
# The parameter catalogue is a header of constants; nothing of the processor is compiled.
target_include_directories(quorvane_hosting_tests PRIVATE ${CMAKE_SOURCE_DIR}/source/processor)
target_compile_definitions(quorvane_hosting_tests PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_LOG_ASSERTIONS=1
    QUORVANE_VST3_BUNDLE="$<TARGET_FILE_DIR:Quorvane_VST3>/../.."
    QUORVANE_VST3_BINARY="$<TARGET_FILE:Quorvane_VST3>"
    QUORVANE_LV2_DIR="$<TARGET_FILE_DIR:Quorvane_LV2>/.."
    QUORVANE_LV2_BINARY="$<TARGET_FILE:Quorvane_LV2>"
    QUORVANE_LV2_URI="${QUORVANE_LV2URI}"
    QUORVANE_STANDALONE_BINARY="$<TARGET_FILE:Quorvane_Standalone>")
target_link_libraries(quorvane_hosting_tests PRIVATE
    juce::juce_audio_processors
    PkgConfig::QUORVANE_CODECS
    PkgConfig::QUORVANE_X11
    GTest::gtest
    juce::juce_recommended_config_flags)
target_compile_options(quorvane_hosting_tests PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)
add_dependencies(quorvane_hosting_tests Quorvane_VST3 Quorvane_LV2 Quorvane_Standalone)

# The hosts see this build's bundles and nothing the user has installed: the runner gives
# its process a home, settings and data folders of its own under the build tree.
target_compile_definitions(quorvane_hosting_tests PRIVATE QUORVANE_TEST_HOME="${CMAKE_BINARY_DIR}/test-home")
gtest_discover_tests(quorvane_hosting_tests DISCOVERY_TIMEOUT 120)

# lilv, the library most LV2 hosts use, must find the bundle by its URI.
add_test(NAME LV2Bundle.ListedByLv2info
    COMMAND sh -c "LV2_PATH='$<TARGET_FILE_DIR:Quorvane_LV2>/..:/usr/lib/lv2' lv2info '${QUORVANE_LV2URI}' | grep -E 'Name: +Quorvane$' && LV2_PATH='$<TARGET_FILE_DIR:Quorvane_LV2>/..:/usr/lib/lv2' lv2info '${QUORVANE_LV2URI}' | grep -E 'Class: +Instrument Plugin'")
set_tests_properties(LV2Bundle.ListedByLv2info PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home")
