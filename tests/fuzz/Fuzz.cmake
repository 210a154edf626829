# Coverage-guided fuzzing of every reader of outside bytes, with libFuzzer under the
# address and undefined-behaviour sanitizers. A build of its own, configured with clang:
#
#     cmake -S . -B build-fuzz -DQUORVANE_FUZZ=ON -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
#     cmake --build build-fuzz -j2
#     ctest --test-dir build-fuzz --output-on-failure
#
# Everything in it is compiled with the sanitizers, and all but the engine with the
# fuzzer's coverage instrumentation: the framework modules the processor needs, the
# engine, the processor, the preset library, the editor's settings reader and the
# renderer's MIDI file reader. The plug-in formats and the editor's window are not built.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUORVANE_FUZZ needs clang (libFuzzer): configure a separate build folder with "
                        "-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14")
endif()

set(QUORVANE_FUZZ_SECONDS 60 CACHE STRING "Seconds each fuzz target runs in the test suite")
# One seed, so that a run of the test suite mutates the same inputs in the same order and a
# failure it reports can be had again; a longer run by hand takes any seed.
set(QUORVANE_FUZZ_SEED 1 CACHE STRING "Seed of the fuzz targets' mutations in the test suite")
set(QUORVANE_FUZZ_TIMEOUT 10 CACHE STRING "Seconds one input may take before the fuzzer reports a hang")
set(QUORVANE_FUZZ_RSS_MB 2048 CACHE STRING "Memory a fuzz target may use, in MB")

# Sanitizers and coverage for every object of this build; libFuzzer's main() only for the
# targets. Line tables are enough for the reports' stack traces.
set(QUORVANE_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_compile_options(${QUORVANE_FUZZ_SANITIZERS} -fsanitize=fuzzer-no-link -gline-tables-only)
add_link_options(${QUORVANE_FUZZ_SANITIZERS})
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")

add_subdirectory(${CMAKE_SOURCE_DIR}/source/engine ${CMAKE_BINARY_DIR}/source/engine)
# The engine computes every sample: it keeps the sanitizers but not the coverage
# feedback, which would make each input many times slower to play.
set(QUORVANE_FUZZ_COVERAGE inline-8bit-counters,indirect-calls,trace-cmp,pc-table)
target_compile_options(quorvane_engine PRIVATE -fno-sanitize-coverage=${QUORVANE_FUZZ_COVERAGE})
# The engine's one reader of outside bytes, the scale and keyboard-map reader, keeps it.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/source/engine/VM_Tuning.cpp DIRECTORY ${CMAKE_SOURCE_DIR}/source/engine
    APPEND PROPERTY COMPILE_OPTIONS -fsanitize-coverage=${QUORVANE_FUZZ_COVERAGE})

find_package(JUCE 7.0.5 CONFIG REQUIRED)
include(${CMAKE_SOURCE_DIR}/cmake/FrameworkPatches.cmake)
find_package(PkgConfig REQUIRED)
# Debian's JUCE links against the system's zlib and image codecs instead of bundling them.
pkg_check_modules(QUORVANE_FUZZ_SYSTEM_LIBS REQUIRED IMPORTED_TARGET zlib libpng libjpeg)
# The reader of outside XML parses with pugixml (Debian's build, not instrumented).
find_package(pugixml CONFIG REQUIRED)

# The sources under test, once for all targets, with the framework modules they need.
file(GLOB QUORVANE_FUZZ_PROCESSOR_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/source/processor/*.cpp)
set(QUORVANE_FUZZ_OWN_SOURCES
    ${QUORVANE_FUZZ_PROCESSOR_SOURCES}
    ${CMAKE_SOURCE_DIR}/source/presets/PresetFolders.cpp
    ${CMAKE_SOURCE_DIR}/source/presets/PresetLibrary.cpp
    ${CMAKE_SOURCE_DIR}/source/editor/LX9_EditorSettings.cpp
    ${CMAKE_SOURCE_DIR}/tools/render/MidiFileReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FuzzHarness.cpp)
add_library(quorvane_fuzz_core STATIC ${QUORVANE_FUZZ_OWN_SOURCES})
set_source_files_properties(${QUORVANE_FUZZ_OWN_SOURCES} PROPERTIES COMPILE_OPTIONS "${QUORVANE_WARNINGS}")
# headless/ comes first: its PluginEditor.h stands in for the editor's.
target_include_directories(quorvane_fuzz_core PUBLIC
    ${CMAKE_CURRENT_LIST_DIR}/headless
    ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_SOURCE_DIR}/source/processor
    ${CMAKE_SOURCE_DIR}/source/presets
    ${CMAKE_SOURCE_DIR}/source/editor
    ${CMAKE_SOURCE_DIR}/tools/render)
target_compile_definitions(quorvane_fuzz_core PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_STANDALONE_APPLICATION=1)
target_link_libraries(quorvane_fuzz_core
    PRIVATE juce::juce_audio_processors juce::juce_audio_formats
    PUBLIC quorvane_engine pugixml::pugixml
    INTERFACE PkgConfig::QUORVANE_FUZZ_SYSTEM_LIBS)
# The targets compile against the framework's headers without compiling it again.
target_include_directories(quorvane_fuzz_core INTERFACE $<TARGET_PROPERTY:quorvane_fuzz_core,INCLUDE_DIRECTORIES>)
target_compile_definitions(quorvane_fuzz_core INTERFACE $<TARGET_PROPERTY:quorvane_fuzz_core,COMPILE_DEFINITIONS>)

# One executable per reader; each runs with its corpus and dictionary, and as long as
# -max_len allows (longer corpus files are cut when fuzzing and replayed whole).
set(QUORVANE_FUZZ_CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
set(QUORVANE_FUZZ_LARGE ${CMAKE_BINARY_DIR}/fuzz-large)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME Fuzz.LargeInputs
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/make_corpus.py --large ${QUORVANE_FUZZ_LARGE})
set_tests_properties(Fuzz.LargeInputs PROPERTIES FIXTURES_SETUP fuzz-large LABELS fuzz)

set(QUORVANE_FUZZ_ENVIRONMENT
    "ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

function(quorvane_add_fuzzer name source corpus dictionary max_len)
    add_executable(fuzz-${name} ${source})
    target_link_libraries(fuzz-${name} PRIVATE quorvane_fuzz_core)
    target_compile_options(fuzz-${name} PRIVATE ${QUORVANE_WARNINGS})
    target_link_options(fuzz-${name} PRIVATE -fsanitize=fuzzer)

    set(common -timeout=${QUORVANE_FUZZ_TIMEOUT} -rss_limit_mb=${QUORVANE_FUZZ_RSS_MB}
        -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz-findings/${name}- -print_final_stats=1)
    if(dictionary)
        list(APPEND common -dict=${CMAKE_CURRENT_LIST_DIR}/${dictionary})
    endif()
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-findings ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})

    # Every committed input and the large generated ones, whole, once each.
    add_test(NAME Fuzz.${name}.Replay
        COMMAND fuzz-${name} ${common} -runs=0 -max_len=33554432
            ${QUORVANE_FUZZ_CORPUS}/${corpus} ${QUORVANE_FUZZ_LARGE}/${corpus})
    # Then new inputs for a bounded time; what it finds new stays in the build folder.
    add_test(NAME Fuzz.${name}.Run
        COMMAND fuzz-${name} ${common} -max_len=${max_len} -max_total_time=${QUORVANE_FUZZ_SECONDS} -seed=${QUORVANE_FUZZ_SEED}
            ${CMAKE_BINARY_DIR}/fuzz-corpus/${name} ${QUORVANE_FUZZ_CORPUS}/${corpus})
    set_tests_properties(Fuzz.${name}.Replay PROPERTIES FIXTURES_REQUIRED fuzz-large)
    set_tests_properties(Fuzz.${name}.Replay Fuzz.${name}.Run PROPERTIES LABELS fuzz
        ENVIRONMENT "${QUORVANE_FUZZ_ENVIRONMENT}" TIMEOUT 1800)
endfunction()

quorvane_add_fuzzer(state ${CMAKE_CURRENT_LIST_DIR}/FuzzState.cpp state xml.dict 65536)
quorvane_add_fuzzer(preset ${CMAKE_CURRENT_LIST_DIR}/FuzzPreset.cpp preset xml.dict 65536)
quorvane_add_fuzzer(settings ${CMAKE_CURRENT_LIST_DIR}/FuzzSettings.cpp settings xml.dict 65536)
quorvane_add_fuzzer(editor-settings ${CMAKE_CURRENT_LIST_DIR}/FuzzEditorSettings.cpp settings xml.dict 65536)
quorvane_add_fuzzer(midi-file ${CMAKE_CURRENT_LIST_DIR}/FuzzMidiFile.cpp midi-file midi.dict 65536)
quorvane_add_fuzzer(midi-stream ${CMAKE_CURRENT_LIST_DIR}/FuzzMidiStream.cpp midi-stream "" 4096)
quorvane_add_fuzzer(scala ${CMAKE_CURRENT_LIST_DIR}/fuzz_scala.cpp scala "" 65536)
