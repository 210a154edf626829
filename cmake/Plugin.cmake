# The plug-in, its shared code, and an interface target through which tests and
# tools link the same processor the hosts load.

find_package(JUCE 7.0.5 CONFIG REQUIRED)
include(${CMAKE_SOURCE_DIR}/cmake/FrameworkPatches.cmake)
find_package(PkgConfig REQUIRED)
# Debian's JUCE links against the system codecs instead of bundling them.
pkg_check_modules(QUORVANE_CODECS REQUIRED IMPORTED_TARGET zlib libpng libjpeg flac vorbis vorbisenc vorbisfile ogg)
# Every XML document from outside (host state, presets, settings) is parsed by pugixml,
# linked statically so that the bundles carry it.
find_package(pugixml CONFIG REQUIRED)
if(TARGET pugixml::static)
    set(QUORVANE_PUGIXML pugixml::static)
else()
    set(QUORVANE_PUGIXML pugixml::pugixml)
endif()
# The editor asks the X server whether it offers OpenGL before attaching a context.
pkg_check_modules(QUORVANE_X11 REQUIRED IMPORTED_TARGET x11)

set(QUORVANE_LV2URI "https://velmora.audio/plugins/quorvane")

juce_add_plugin(Quorvane
    PRODUCT_NAME "Quorvane"
    COMPANY_NAME "Velmora"
    COMPANY_WEBSITE "https://velmora.audio"
    COMPANY_EMAIL "info@velmora.audio"
    BUNDLE_ID "com.Velmora.Quorvane"
    PLUGIN_MANUFACTURER_CODE VMin
    PLUGIN_CODE vm3i
    VERSION 3.2.6
    FORMATS VST3 LV2 Standalone
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Instrument Synth
    LV2URI "${QUORVANE_LV2URI}"
    # Pro Tools identity, used by a macOS build that has the AAX SDK.
    AAX_IDENTIFIER "com.Velmora.Quorvane"
    AAX_CATEGORY AAX_ePlugInCategory_SWGenerators
    DESCRIPTION "Physical-modelling synthesiser")

file(GLOB QUORVANE_PLUGIN_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/source/processor/*.cpp
    ${CMAKE_SOURCE_DIR}/source/editor/*.cpp
    ${CMAKE_SOURCE_DIR}/source/presets/*.cpp
    ${CMAKE_SOURCE_DIR}/source/standalone/*.cpp)
# The Standalone's application class goes into the Standalone alone.
set(QUORVANE_STANDALONE_APP ${CMAKE_SOURCE_DIR}/source/standalone/StandaloneApp.cpp)
list(REMOVE_ITEM QUORVANE_PLUGIN_SOURCES ${QUORVANE_STANDALONE_APP})
target_sources(Quorvane PRIVATE ${QUORVANE_PLUGIN_SOURCES})
target_sources(Quorvane_Standalone PRIVATE ${QUORVANE_STANDALONE_APP})
set_source_files_properties(${QUORVANE_PLUGIN_SOURCES} ${QUORVANE_STANDALONE_APP}
    PROPERTIES COMPILE_OPTIONS "${QUORVANE_WARNINGS}")
target_include_directories(Quorvane PUBLIC
    ${CMAKE_SOURCE_DIR}/source/processor
    ${CMAKE_SOURCE_DIR}/source/editor
    ${CMAKE_SOURCE_DIR}/source/presets
    ${CMAKE_SOURCE_DIR}/source/standalone)

# Debian's JUCE ignores the LV2URI argument: define it for every target.
target_compile_definitions(Quorvane PUBLIC JucePlugin_LV2URI="${QUORVANE_LV2URI}")

target_compile_definitions(Quorvane PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_LOG_ASSERTIONS=1
    # The Standalone's application is the product's own (source/standalone): it keeps
    # the settings and the saved state away from the framework's XML parser.
    JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)

target_link_libraries(Quorvane
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_opengl
        PkgConfig::QUORVANE_CODECS
        PkgConfig::QUORVANE_X11
        ${QUORVANE_PUGIXML}
        quorvane_engine
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# The editor's stand-in typefaces, compiled into the binary (resources/fonts holds
# their licences).
juce_add_binary_data(QuorvaneFonts
    HEADER_NAME QuorvaneFonts.h
    NAMESPACE QuorvaneFonts
    SOURCES
        ${CMAKE_SOURCE_DIR}/resources/fonts/Cabin-Regular.otf
        ${CMAKE_SOURCE_DIR}/resources/fonts/Cabin-Bold.otf
        ${CMAKE_SOURCE_DIR}/resources/fonts/DejaVuSansMono.ttf)
target_link_libraries(Quorvane PRIVATE QuorvaneFonts)

# GCC 12 reports false dangling-pointer warnings inside the framework's listener list.
target_compile_options(Quorvane PUBLIC $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)

# A plug-in binary offers its host only the entry points of its format. Everything else
# (the engine, the framework, the typefaces, the C++ library's template code) stays
# local, so two builds in one host process, or another plug-in built from the same
# framework, never bind to each other's code or share each other's statics.
foreach(format IN ITEMS VST3 LV2)
    string(TOLOWER ${format} format_lower)
    set(map ${CMAKE_SOURCE_DIR}/cmake/exports-${format_lower}.map)
    target_link_options(Quorvane_${format} PRIVATE "LINKER:--version-script=${map}")
    set_property(TARGET Quorvane_${format} APPEND PROPERTY LINK_DEPENDS ${map})
endforeach()

# Everything needed to compile and link against the shared code outside the plug-in wrappers.
add_library(quorvane_plugin_shared INTERFACE)
target_link_libraries(quorvane_plugin_shared INTERFACE
    Quorvane quorvane_engine PkgConfig::QUORVANE_CODECS PkgConfig::QUORVANE_X11
    juce::juce_recommended_config_flags)
target_include_directories(quorvane_plugin_shared INTERFACE
    $<TARGET_PROPERTY:Quorvane,INCLUDE_DIRECTORIES>)
# The shared code re-exports its module definitions; JUCE_STANDALONE_APPLICATION then
# expands to an undefined JucePlugin_Build_Standalone, which reads as 0.

# The factory presets travel with every plug-in: inside the VST3 bundle's resources, inside
# the LV2 bundle, and beside the Standalone. The processor finds them there on a first start
# when no system-wide copy is installed.
file(GLOB QUORVANE_FACTORY_PRESETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/presets/*.vmpreset)
set(QUORVANE_ARTEFACTS "${CMAKE_CURRENT_BINARY_DIR}/Quorvane_artefacts/$<CONFIG>")
set(QUORVANE_PRESET_DESTINATIONS
    "${QUORVANE_ARTEFACTS}/VST3/Quorvane.vst3/Contents/Resources/Presets"
    "${QUORVANE_ARTEFACTS}/LV2/Quorvane.lv2/Presets"
    "${QUORVANE_ARTEFACTS}/Standalone/Presets")
set(QUORVANE_PRESET_COPY_COMMANDS)
foreach(destination IN LISTS QUORVANE_PRESET_DESTINATIONS)
    list(APPEND QUORVANE_PRESET_COPY_COMMANDS
        COMMAND ${CMAKE_COMMAND} -E rm -rf "${destination}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${destination}")
    if(QUORVANE_FACTORY_PRESETS)
        list(APPEND QUORVANE_PRESET_COPY_COMMANDS
            COMMAND ${CMAKE_COMMAND} -E copy ${QUORVANE_FACTORY_PRESETS} "${destination}")
    endif()
endforeach()

# The embedded typefaces' licences travel with every product too, beside its presets.
file(GLOB QUORVANE_FONT_LICENCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/fonts/*LICENSE*.txt)
set(QUORVANE_LICENCE_DESTINATIONS
    "${QUORVANE_ARTEFACTS}/VST3/Quorvane.vst3/Contents/Resources/Licences"
    "${QUORVANE_ARTEFACTS}/LV2/Quorvane.lv2/Licences"
    "${QUORVANE_ARTEFACTS}/Standalone/Licences")
foreach(destination IN LISTS QUORVANE_LICENCE_DESTINATIONS)
    list(APPEND QUORVANE_PRESET_COPY_COMMANDS
        COMMAND ${CMAKE_COMMAND} -E rm -rf "${destination}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${destination}"
        COMMAND ${CMAKE_COMMAND} -E copy ${QUORVANE_FONT_LICENCES}
                ${CMAKE_SOURCE_DIR}/resources/fonts/README.md "${destination}")
endforeach()

add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/factory-presets.stamp
    ${QUORVANE_PRESET_COPY_COMMANDS}
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/factory-presets.stamp
    DEPENDS ${QUORVANE_FACTORY_PRESETS} ${QUORVANE_FONT_LICENCES}
    COMMENT "Copying the factory presets and typeface licences into the plug-in bundles"
    VERBATIM)
add_custom_target(Quorvane_FactoryPresets DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/factory-presets.stamp)
foreach(format VST3 LV2 Standalone)
    add_dependencies(Quorvane_${format} Quorvane_FactoryPresets)
endforeach()
set(QUORVANE_FACTORY_PRESET_DIR ${CMAKE_SOURCE_DIR}/presets)

if(EXISTS ${CMAKE_SOURCE_DIR}/tools/CMakeLists.txt)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tools ${CMAKE_BINARY_DIR}/tools)
endif()
