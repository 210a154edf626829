# The system-wide install and its Debian package (`cmake --build build --target package`
# makes quorvane_VERSION_amd64.deb in the build folder).
#
# Layout under /usr:
#   lib/lv2/Quorvane.lv2, lib/vst3/Quorvane.vst3   the plug-ins, without their preset copy
#   bin/quorvane, bin/quorvane-render              the Standalone and the offline renderer
#   share/Velmora/Quorvane/Presets                 the factory presets, found through
#                                                  $XDG_DATA_DIRS on a first start
#   share/applications, share/icons/hicolor        the Standalone's menu entry and icon
#   share/man/man1, share/doc/quorvane             manual pages, copyright and changelog

set(QUORVANE_LINUX_RESOURCES ${CMAKE_SOURCE_DIR}/resources/linux)
set(QUORVANE_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package-files)

# Compressed manual pages and changelog, as Debian installs them.
configure_file(${QUORVANE_LINUX_RESOURCES}/changelog.in ${QUORVANE_PACKAGE_FILES}/changelog @ONLY)
set(QUORVANE_GZIPPED)
foreach(source IN ITEMS
        ${QUORVANE_LINUX_RESOURCES}/quorvane.1
        ${QUORVANE_LINUX_RESOURCES}/quorvane-render.1
        ${QUORVANE_PACKAGE_FILES}/changelog)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${QUORVANE_PACKAGE_FILES}/${name}.gz
        COMMAND gzip -9 -n -c ${source} > ${QUORVANE_PACKAGE_FILES}/${name}.gz
        DEPENDS ${source}
        VERBATIM)
    list(APPEND QUORVANE_GZIPPED ${QUORVANE_PACKAGE_FILES}/${name}.gz)
endforeach()
add_custom_target(Quorvane_PackageFiles ALL DEPENDS ${QUORVANE_GZIPPED})

include(GNUInstallDirs)
set(QUORVANE_READ_ONLY OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(QUORVANE_EXECUTABLE OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The plug-in bundles as the build made them, minus the preset copy and the licence copy
# (the system folder holds the presets, the package's copyright file the licences).
install(DIRECTORY $<TARGET_FILE_DIR:Quorvane_VST3>/../../
    DESTINATION lib/vst3/Quorvane.vst3
    FILE_PERMISSIONS ${QUORVANE_READ_ONLY}
    DIRECTORY_PERMISSIONS ${QUORVANE_EXECUTABLE}
    PATTERN Presets EXCLUDE
    PATTERN Licences EXCLUDE)
# Without the two copies the VST3 bundle's resource folder may be left empty: drop it then.
install(CODE "
set(resources \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/vst3/Quorvane.vst3/Contents/Resources\")
file(GLOB left \"\${resources}/*\")
if(IS_DIRECTORY \"\${resources}\" AND NOT left)
    file(REMOVE_RECURSE \"\${resources}\")
endif()")
install(DIRECTORY $<TARGET_FILE_DIR:Quorvane_LV2>/
    DESTINATION lib/lv2/Quorvane.lv2
    FILE_PERMISSIONS ${QUORVANE_READ_ONLY}
    DIRECTORY_PERMISSIONS ${QUORVANE_EXECUTABLE}
    PATTERN Presets EXCLUDE
    PATTERN Licences EXCLUDE)

install(PROGRAMS $<TARGET_FILE:Quorvane_Standalone> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME quorvane)
install(PROGRAMS $<TARGET_FILE:quorvane-render> DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${QUORVANE_FACTORY_PRESETS}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/Velmora/Quorvane/Presets
    PERMISSIONS ${QUORVANE_READ_ONLY})

install(FILES ${QUORVANE_LINUX_RESOURCES}/quorvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUORVANE_LINUX_RESOURCES}/quorvane.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 256)
    install(FILES ${QUORVANE_LINUX_RESOURCES}/quorvane-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME quorvane.png)
endforeach()

install(FILES ${QUORVANE_PACKAGE_FILES}/quorvane.1.gz ${QUORVANE_PACKAGE_FILES}/quorvane-render.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QUORVANE_LINUX_RESOURCES}/copyright ${QUORVANE_PACKAGE_FILES}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvane)

# Strip the four binaries as Debian's packaging tools do (`cmake --install --strip`,
# and the package, which sets CPACK_STRIP_FILES).
install(CODE "
if(CMAKE_INSTALL_DO_STRIP)
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    foreach(binary
            lib/vst3/Quorvane.vst3/Contents/x86_64-linux/$<TARGET_FILE_NAME:Quorvane_VST3>
            lib/lv2/Quorvane.lv2/$<TARGET_FILE_NAME:Quorvane_LV2>
            ${CMAKE_INSTALL_BINDIR}/quorvane
            ${CMAKE_INSTALL_BINDIR}/quorvane-render)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                --strip-unneeded \"\${root}/\${binary}\"
                        RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR \"cannot strip \${root}/\${binary}\")
        endif()
    endforeach()
endif()")

# The package holds only the products: CPack builds them (and nothing else) before it
# installs them into its staging folder, instead of building every target, tests and
# benchmarks included, as the install would by default.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
cmake_host_system_information(RESULT QUORVANE_CORES QUERY NUMBER_OF_LOGICAL_CORES)
file(WRITE ${QUORVANE_PACKAGE_FILES}/build-products.cmake "
execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\" --parallel ${QUORVANE_CORES}
                        --target Quorvane_VST3 Quorvane_LV2 Quorvane_Standalone quorvane-render Quorvane_PackageFiles
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR \"building the packaged products failed\")
endif()
")
set(CPACK_INSTALL_SCRIPTS ${QUORVANE_PACKAGE_FILES}/build-products.cmake)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Velmora <info@velmora.audio>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${QUORVANE_EXECUTABLE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "physical-modelling synthesiser (LV2, VST3 and stand-alone)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quorvane computes its sound from physical models instead of oscillators and
samples: five exciters (sawtooth voices, plucked string, bowed string, pitched
bar, strikers) feed an effects chain (equaliser, filter, drive, gate or delay)
that drives a resonator of five stiff bars coupled by ten nonlinear springs.
.
The package holds the LV2 and VST3 plug-ins, the stand-alone application with
its menu entry, the offline renderer quorvane-render, and the factory presets,
which each user's preset folder receives on the first start.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velmora <info@velmora.audio>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://velmora.audio")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
