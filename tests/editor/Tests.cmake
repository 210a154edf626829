# Editor tests: panels and controls rendered to images and driven with the
# framework's mouse events, without a display. Every tests/editor/*.cpp joins in.
file(GLOB QUORVANE_EDITOR_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(quorvane_editor_tests ${QUORVANE_EDITOR_TESTS})
target_link_libraries(quorvane_editor_tests PRIVATE quorvane_plugin_shared GTest::gtest)
target_include_directories(quorvane_editor_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
set_source_files_properties(${QUORVANE_EDITOR_TESTS} PROPERTIES COMPILE_OPTIONS "${QUORVANE_WARNINGS}")
# Every instance makes its user preset folder: the tests keep theirs in the build tree.
gtest_discover_tests(quorvane_editor_tests DISCOVERY_TIMEOUT 120 PROPERTIES LABELS editor
    ENVIRONMENT "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data-home")
# The factory library, for the test of its categories against the save dialog's.
target_compile_definitions(quorvane_editor_tests PRIVATE QUORVANE_FACTORY_PRESETS="${CMAKE_SOURCE_DIR}/presets")
