# Processor tests: they link the same shared code as the plug-in.
file(GLOB QUORVANE_PLUGIN_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(quorvane_plugin_tests ${QUORVANE_PLUGIN_TESTS})
target_link_libraries(quorvane_plugin_tests PRIVATE quorvane_plugin_shared GTest::gtest)
target_include_directories(quorvane_plugin_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
set_source_files_properties(${QUORVANE_PLUGIN_TESTS} PROPERTIES COMPILE_OPTIONS "${QUORVANE_WARNINGS}")
# The hosting tests load the built plug-in bundles (the sanitizer build runs only
# the threading tests and does not build them).
if(NOT QUORVANE_TSAN)
    add_dependencies(quorvane_plugin_tests Quorvane_VST3 Quorvane_LV2)
endif()
target_compile_definitions(quorvane_plugin_tests PRIVATE
    QUORVANE_VST3_BUNDLE="$<TARGET_FILE_DIR:Quorvane_VST3>/../.."
    QUORVANE_LV2_DIR="$<TARGET_FILE_DIR:Quorvane_LV2>/.."
    QUORVANE_LV2_URI="${QUORVANE_LV2URI}"
    QUORVANE_FACTORY_PRESETS="${CMAKE_SOURCE_DIR}/presets"
    QUORVANE_COMPAT_DATA="${CMAKE_SOURCE_DIR}/tests/data/compat")
# Every instance creates its user preset folder: the tests keep theirs in the build tree.
set(QUORVANE_TEST_DATA_HOME "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data-home")
gtest_discover_tests(quorvane_plugin_tests DISCOVERY_TIMEOUT 120 PROPERTIES ENVIRONMENT "${QUORVANE_TEST_DATA_HOME}")

# lilv, the library most LV2 hosts use, must find the bundle by its URI.
add_test(NAME LV2Bundle.ListedByLv2info
    COMMAND sh -c "LV2_PATH='$<TARGET_FILE_DIR:Quorvane_LV2>/..:/usr/lib/lv2' lv2info '${QUORVANE_LV2URI}' | grep -E 'Name: +Quorvane$' && LV2_PATH='$<TARGET_FILE_DIR:Quorvane_LV2>/..:/usr/lib/lv2' lv2info '${QUORVANE_LV2URI}' | grep -E 'Class: +Instrument Plugin'")

# A binary of its own: it replaces the global allocator to count allocations.
add_executable(quorvane_alloc_tests ${CMAKE_CURRENT_LIST_DIR}/../alloc/test_no_allocation.cpp)
target_link_libraries(quorvane_alloc_tests PRIVATE quorvane_plugin_shared GTest::gtest_main)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/../alloc/test_no_allocation.cpp PROPERTIES COMPILE_OPTIONS "${QUORVANE_WARNINGS}")
gtest_discover_tests(quorvane_alloc_tests DISCOVERY_TIMEOUT 120 PROPERTIES ENVIRONMENT "${QUORVANE_TEST_DATA_HOME}")

# The Standalone application starts and keeps running on a display (skipped without one).
add_test(NAME Standalone.StartsAndKeepsRunning
    COMMAND sh -c "[ -n \"$DISPLAY\" ] || exit 77; timeout -s TERM 4 '$<TARGET_FILE:Quorvane_Standalone>' >/dev/null 2>&1; test $? -eq 124")
set_tests_properties(Standalone.StartsAndKeepsRunning PROPERTIES SKIP_RETURN_CODE 77 ENVIRONMENT "${QUORVANE_TEST_DATA_HOME}")

# The Standalone started by a user of its own: what it writes at quit it reads back, a
# state chosen from its menu is read only from a regular file, and hostile files as its
# settings, its saved state or the editor's settings neither stop its window nor change
# anything but the bad file (skipped without a display).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
    foreach(test IN ITEMS SavesAndRestoresItsFiles:save-and-restore
                          LoadsAChosenStateOnlyFromARegularFile:load-state
                          StartsDespiteHostileFiles:hostile)
        string(REPLACE ":" ";" test ${test})
        list(GET test 0 name)
        list(GET test 1 case)
        add_test(NAME Standalone.${name}
            COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/standalone/start_test.py ${case}
                --app $<TARGET_FILE:Quorvane_Standalone>
                --work ${CMAKE_BINARY_DIR}/standalone-tests/${case})
        set_tests_properties(Standalone.${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 LABELS standalone)
    endforeach()
    # It clicks into the window: no other window may open over it meanwhile.
    set_tests_properties(Standalone.LoadsAChosenStateOnlyFromARegularFile PROPERTIES RUN_SERIAL TRUE)
endif()

# The factory presets travel with every plug-in format.
add_test(NAME Bundles.CarryTheFactoryPresets
    COMMAND sh -c "for d in '$<TARGET_FILE_DIR:Quorvane_VST3>/../Resources/Presets' '$<TARGET_FILE_DIR:Quorvane_LV2>/Presets' '$<TARGET_FILE_DIR:Quorvane_Standalone>/Presets'; do n=$(ls \"$d\"/*.vmpreset | wc -l); echo \"$d: $n presets\"; [ \"$n\" -ge 28 ] || exit 1; done")
add_test(NAME Bundles.CarryTheTypefaceLicences
    COMMAND sh -c "for d in '$<TARGET_FILE_DIR:Quorvane_VST3>/../Resources/Licences' '$<TARGET_FILE_DIR:Quorvane_LV2>/Licences' '$<TARGET_FILE_DIR:Quorvane_Standalone>/Licences'; do for f in Cabin-LICENSE.txt DejaVu-LICENSE.txt; do [ -s \"$d/$f\" ] || { echo \"$d/$f missing\"; exit 1; }; done; done")
