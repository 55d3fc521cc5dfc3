# SPDX-License-Identifier: MIT
# Installation layout, desktop integration and the Debian package.
# Included once from the top-level CMakeLists.txt, after the mofunews target.

set(MOFUNEWS_APP_ID io.github.mofunews.MofuNews)
set(_packaging_dir ${PROJECT_SOURCE_DIR}/packaging)

# An amusement: Debian keeps those in the games section, with the program in
# <prefix>/games (Debian Policy 11.11), which is on every user's PATH there.
set(MOFUNEWS_INSTALL_GAMESDIR games CACHE STRING "Where the program is installed, under the prefix")
install(TARGETS mofunews RUNTIME DESTINATION ${MOFUNEWS_INSTALL_GAMESDIR})

# The menu entry starts the toy in the installed sample folder: its Path is worked
# out at install time, from the prefix the tree is installed under (also CPack's).
set(_desktop_in ${_packaging_dir}/${MOFUNEWS_APP_ID}.desktop.in)
set(_sample_destination ${MOFUNEWS_SAMPLE_DESTINATION})
install(CODE "
    set(MOFUNEWS_SAMPLE_DIR \"\${CMAKE_INSTALL_PREFIX}/${_sample_destination}\")
    set(MOFUNEWS_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${MOFUNEWS_INSTALL_GAMESDIR}/mofunews\")
    configure_file(\"${_desktop_in}\" \"${PROJECT_BINARY_DIR}/install/${MOFUNEWS_APP_ID}.desktop\" @ONLY)")
install(FILES ${PROJECT_BINARY_DIR}/install/${MOFUNEWS_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The same entry for this build's prefix, for the validator.
set(MOFUNEWS_SAMPLE_DIR ${CMAKE_INSTALL_PREFIX}/${_sample_destination})
set(MOFUNEWS_PROGRAM ${CMAKE_INSTALL_PREFIX}/${MOFUNEWS_INSTALL_GAMESDIR}/mofunews)
configure_file(${_desktop_in} ${PROJECT_BINARY_DIR}/packaging/${MOFUNEWS_APP_ID}.desktop @ONLY)
install(FILES ${_packaging_dir}/${MOFUNEWS_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The program reads its data from the working folder; ship the samples for users to copy.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/sample/
        DESTINATION ${_sample_destination}
        FILES_MATCHING PATTERN "*.sys")

# What a Debian system expects beside the program: the licence in the machine-readable
# copyright format, the changelog and the manual page, compressed as lintian wants them.
set(_doc_destination ${CMAKE_INSTALL_DATADIR}/doc/mofunews)
install(FILES ${_packaging_dir}/copyright DESTINATION ${_doc_destination})
find_program(GZIP gzip REQUIRED)
# The Japanese manual page goes where man looks under a Japanese locale: man/ja/man6/mofunews.6.
foreach(_triple IN ITEMS changelog:${_doc_destination}:changelog mofunews.6:${CMAKE_INSTALL_MANDIR}/man6:mofunews.6
        mofunews.ja.6:${CMAKE_INSTALL_MANDIR}/ja/man6:mofunews.6)
    string(REPLACE ":" ";" _triple ${_triple})
    list(GET _triple 0 _name)
    list(GET _triple 1 _destination)
    list(GET _triple 2 _installed_name)
    set(_gz ${PROJECT_BINARY_DIR}/packaging/${_name}.gz)
    # -n: no name or time stamp inside, so the package builds byte for byte alike.
    add_custom_command(OUTPUT ${_gz}
        COMMAND ${CMAKE_COMMAND} -E copy ${_packaging_dir}/${_name} ${PROJECT_BINARY_DIR}/packaging/${_name}
        COMMAND ${GZIP} -9nf ${PROJECT_BINARY_DIR}/packaging/${_name}
        DEPENDS ${_packaging_dir}/${_name}
        VERBATIM)
    list(APPEND _compressed_docs ${_gz})
    install(FILES ${_gz} DESTINATION ${_destination} RENAME ${_installed_name}.gz)
endforeach()
add_custom_target(mofunews_docs ALL DEPENDS ${_compressed_docs})
# The sample in UTF-8, for reading (docs/sample-utf8 is checked against sample/ by a test).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/sample-utf8/ DESTINATION ${_doc_destination}/sample-utf8)

# Icons: the PNG sizes are rendered from assets/icon.svg at build time so the SVG stays the one source.
if(NOT TARGET render_svg)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tools ${PROJECT_BINARY_DIR}/tools EXCLUDE_FROM_ALL)
endif()
set(_icon_svg ${PROJECT_SOURCE_DIR}/assets/icon.svg)
set(_icon_pngs)
# size:scale pairs for the 48-unit SVG
foreach(_pair IN ITEMS 16:0.3333333333 32:0.6666666667 48:1)
    string(REPLACE ":" ";" _pair ${_pair})
    list(GET _pair 0 _size)
    list(GET _pair 1 _scale)
    set(_png ${PROJECT_BINARY_DIR}/icons/${_size}x${_size}/${MOFUNEWS_APP_ID}.png)
    add_custom_command(OUTPUT ${_png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${_size}x${_size}
        COMMAND render_svg ${_icon_svg} ${_png} ${_scale}
        DEPENDS render_svg ${_icon_svg}
        COMMENT "Rendering ${_size}x${_size} application icon"
        VERBATIM)
    list(APPEND _icon_pngs ${_png})
    install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
endforeach()
add_custom_target(mofunews_icons ALL DEPENDS ${_icon_pngs})
install(FILES ${_icon_svg} RENAME ${MOFUNEWS_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

if(BUILD_TESTING)
    # The validators are optional for a build; ./test.sh installs them, so CI runs both checks.
    find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
    find_program(APPSTREAMCLI appstreamcli)
    if(DESKTOP_FILE_VALIDATE)
        add_test(NAME packaging.desktop_entry
            COMMAND ${DESKTOP_FILE_VALIDATE} ${PROJECT_BINARY_DIR}/packaging/${MOFUNEWS_APP_ID}.desktop)
        set_tests_properties(packaging.desktop_entry PROPERTIES LABELS packaging)
    else()
        message(STATUS "desktop-file-validate not found: the desktop entry check is skipped (./test.sh installs it)")
    endif()
    if(APPSTREAMCLI)
        add_test(NAME packaging.metainfo
            COMMAND ${APPSTREAMCLI} validate --no-net ${_packaging_dir}/${MOFUNEWS_APP_ID}.metainfo.xml)
        set_tests_properties(packaging.metainfo PROPERTIES LABELS packaging)
    else()
        message(STATUS "appstreamcli not found: the metainfo check is skipped (./test.sh installs it)")
    endif()
    add_test(NAME packaging.install
        COMMAND ${_packaging_dir}/check-install.sh ${PROJECT_BINARY_DIR} ${MOFUNEWS_APP_ID})
    # Packs into a scratch folder (a couple of seconds) and checks the .deb without installing it.
    add_test(NAME packaging.deb
        COMMAND ${_packaging_dir}/check-deb.sh ${PROJECT_BINARY_DIR} ${MOFUNEWS_APP_ID} ${PROJECT_VERSION})
    # The .deb built a second time elsewhere is the same bytes (one build of the program alone);
    # once, in the build that is packaged: a sanitizer build's package is nobody's download.
    if(NOT MOFUNEWS_SANITIZE)
        add_test(NAME packaging.reproducible
            COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-reproducible.sh deb ${PROJECT_BINARY_DIR})
        set_tests_properties(packaging.reproducible PROPERTIES LABELS packaging TIMEOUT 1200 RUN_SERIAL ON)
    endif()
    # The readable copies of the sample say what the sample says.
    add_test(NAME packaging.sample_utf8 COMMAND ${PROJECT_SOURCE_DIR}/scripts/sample-utf8.sh --check)
    set_tests_properties(packaging.install packaging.deb packaging.sample_utf8 PROPERTIES LABELS packaging)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mofunews)
set(CPACK_PACKAGE_VENDOR "The mofunews team")
set(CPACK_PACKAGE_CONTACT "The mofunews team <mofunews@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cat that reads out nonsense news headlines")
set(CPACK_PACKAGE_DESCRIPTION
"A small borderless window in which a cat scrolls made-up Japanese news
headlines out of its speech balloon. Each headline is put together from a
template and words: four word lists and one template file, five Shift-JIS
files read from the working folder; a sample set is in
/usr/share/mofunews/sample.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds the linked Qt libraries (libqt6gui6 carries the xcb
# platform plugin on Debian 12); the font is looked up by name at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
# The companion program is a Windows program: wine starts it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
# The program names its installed sample folder in messages: the package puts it there.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    message(STATUS "A package made here installs under /usr, but the program names ${CMAKE_INSTALL_PREFIX}: "
        "configure with -DCMAKE_INSTALL_PREFIX=/usr to package it (packaging/build-deb.sh does)")
endif()
set(CPACK_STRIP_FILES ON)
# Built twice from one commit, the package is the same bytes: the files' times are the commit's
# (CPack reads SOURCE_DATE_EPOCH when it packs, so the project's configuration file sets it), the
# folders' modes are set to 755 in the staging folder (CPack makes them with the umask's). CPack
# also writes the three members of the ar archive with the umask's modes, 6 bytes that nothing
# here can set: packaging/build-deb.sh packs with umask 022.
include(${PROJECT_SOURCE_DIR}/packaging/source-date.cmake)
# Qt's rcc stores each resource file's time (a fresh clone's: the clone's) unless SOURCE_DATE_EPOCH
# is set: the Qt adapter's generators run with it.
set_property(DIRECTORY ${PROJECT_SOURCE_DIR}/app/qt PROPERTY RULE_LAUNCH_CUSTOM
    "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${MOFUNEWS_SOURCE_DATE_EPOCH}")
set(CPACK_PRE_BUILD_SCRIPTS ${_packaging_dir}/deb-staging-modes.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} ${MOFUNEWS_SOURCE_DATE_EPOCH})
endif()
")
include(CPack)
