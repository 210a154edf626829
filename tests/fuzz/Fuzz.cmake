# Fuzz harness for the untrusted inputs (saved state, preset XML, MIDI bytes): the
# processor, preset and engine sources compiled once more with the address and
# undefined-behaviour sanitizers and linked with the framework as the plug-in builds
# it, so the framework is not compiled a second time. Each target runs for a bounded
# time over the committed corpus and its mutations.
file(GLOB QUORVANE_FUZZ_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/source/processor/*.cpp
    ${CMAKE_SOURCE_DIR}/source/presets/*.cpp
    ${CMAKE_SOURCE_DIR}/source/engine/*.cpp
    ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(quorvane_fuzz ${QUORVANE_FUZZ_SOURCES})
# The engine is normally built without the framework's stricter switch warning.
file(GLOB QUORVANE_FUZZ_ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/source/engine/*.cpp)
set_source_files_properties(${QUORVANE_FUZZ_ENGINE_SOURCES} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES COMPILE_OPTIONS -Wno-switch-enum)
target_link_libraries(quorvane_fuzz PRIVATE quorvane_plugin_shared)
target_include_directories(quorvane_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/source/engine ${CMAKE_CURRENT_LIST_DIR})
set(QUORVANE_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
target_compile_options(quorvane_fuzz PRIVATE ${QUORVANE_FUZZ_SANITIZERS} -O1 -g)
target_link_options(quorvane_fuzz PRIVATE ${QUORVANE_FUZZ_SANITIZERS})

set(QUORVANE_FUZZ_SECONDS 15 CACHE STRING "Seconds each fuzz target runs in the test suite")
foreach(target state preset midi)
    add_test(NAME Fuzz.${target}
        COMMAND quorvane_fuzz ${target} ${CMAKE_CURRENT_LIST_DIR}/corpus/${target} ${QUORVANE_FUZZ_SECONDS} 1)
    set_tests_properties(Fuzz.${target} PROPERTIES TIMEOUT 180 LABELS fuzz
        ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endforeach()
