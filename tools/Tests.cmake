# Unit tests of the renderer's parts.
include(GoogleTest)
add_executable(quorvane_render_tests
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_midi_file_reader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render/MidiFileReader.cpp)
target_link_libraries(quorvane_render_tests PRIVATE quorvane_plugin_shared GTest::gtest_main)
target_include_directories(quorvane_render_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/render)
target_compile_options(quorvane_render_tests PRIVATE ${QUORVANE_WARNINGS})
gtest_discover_tests(quorvane_render_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS renderer)

# Tests of quorvane-render: each runs the tool on the demo song (or on small files the
# test writes) and checks the WAV files and messages it produces.
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
    message(STATUS "Python 3 not found: the renderer tests are skipped")
    return()
endif()

set(QUORVANE_RENDER_TEST_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/tests/render_test.py)
set(QUORVANE_DEMO_SONG ${CMAKE_SOURCE_DIR}/demo/demo-song.mid)

function(quorvane_render_test name case)
    add_test(NAME Renderer.${name}
        COMMAND ${Python3_EXECUTABLE} ${QUORVANE_RENDER_TEST_SCRIPT} ${case}
            --tool $<TARGET_FILE:quorvane-render>
            --demo ${QUORVANE_DEMO_SONG}
            --work ${CMAKE_CURRENT_BINARY_DIR}/render-tests/${name}
            ${ARGN})
    set_tests_properties(Renderer.${name} PROPERTIES TIMEOUT 300 LABELS renderer
        ENVIRONMENT "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data-home")
endfunction()

foreach(rate 44100 48000 88200 96000)
    quorvane_render_test(DemoAt${rate} demo --rate ${rate})
endforeach()
foreach(bits 16 24 32)
    quorvane_render_test(Bits${bits} bits --bits ${bits})
endforeach()
quorvane_render_test(RefusesRate32000 refuse-rate)
quorvane_render_test(RefusesMissingInput missing-input)
quorvane_render_test(RefusesBrokenInput broken-input)
quorvane_render_test(FailureLeavesNoOutput no-partial-output)
quorvane_render_test(RefusesBadOptions bad-options)
quorvane_render_test(PresetAndStateAgree preset-and-state)
quorvane_render_test(TempoMapTiming tempo-map)
quorvane_render_test(Tuning tuning)

# quorvane-render --render-presets: auditions a folder of presets.
set(QUORVANE_AUDITION_TEST_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/tests/preset_audition_test.py)
function(quorvane_audition_test name case)
    add_test(NAME Renderer.${name}
        COMMAND ${Python3_EXECUTABLE} ${QUORVANE_AUDITION_TEST_SCRIPT} ${case}
            --tool $<TARGET_FILE:quorvane-render>
            --work ${CMAKE_CURRENT_BINARY_DIR}/render-tests/${name}
            ${ARGN})
    set_tests_properties(Renderer.${name} PROPERTIES TIMEOUT 600 LABELS renderer
        ENVIRONMENT "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data-home")
endfunction()
quorvane_audition_test(RenderPresetsFolder folder)
quorvane_audition_test(RenderPresetsGivesEveryPresetItsOwnSafeName names)
quorvane_audition_test(RenderPresetsGoesOnAfterARefusal refusals)
quorvane_audition_test(FactoryPresetsPlayTheirPhrases factory --presets ${CMAKE_SOURCE_DIR}/presets
    --dialog ${CMAKE_SOURCE_DIR}/source/editor/PresetsDialog.cpp)
quorvane_render_test(Controller104RollsWithASeed seed)
quorvane_render_test(SetsParametersAndProperties set)
quorvane_render_test(RefusesHostileXml hostile-xml)
quorvane_render_test(RefusesSpecialAndHugeFiles hostile-files)
quorvane_render_test(ChecksWhatTheMidiFileSays midi-contents)
quorvane_render_test(PlaysMidiStormsInLinearTime midi-storms)
quorvane_render_test(RepeatsAtMost40CharactersOfAValue long-values)
quorvane_render_test(OutputsNeverOverwriteInputs outputs-never-inputs)
quorvane_render_test(WarnsOfASilentExciter silent-exciter)
quorvane_render_test(ReportsClippedSamples clipping)
