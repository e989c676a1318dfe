# Installation of the game (launcher, data, desktop entry, icon, AppStream metainfo, manual
# pages, docs) and of its replay tool, and their Debian package.
#
# The default layout suits any prefix: the launcher in bin/, the game itself in
# libexec/cirkulon/, its title pictures in share/cirkulon/. With CMAKE_INSTALL_BINDIR=games
# the layout is Debian's for games: /usr/games, /usr/lib/games/cirkulon and
# /usr/share/games/cirkulon. CIRKULON_INSTALL_GAMEDIR and CIRKULON_INSTALL_GAMEDATADIR override
# the two directories of the game's own.
include(GNUInstallDirs)

# The name that the desktop entry, the icon and the metainfo are installed under.
set(CIRKULON_APP_ID io.github.cirkulon.Cirkulon)

if(CMAKE_INSTALL_BINDIR STREQUAL "games")
  set(cirkulon_default_gamedir lib/games/cirkulon)
  set(cirkulon_default_gamedatadir ${CMAKE_INSTALL_DATADIR}/games/cirkulon)
else()
  set(cirkulon_default_gamedir ${CMAKE_INSTALL_LIBEXECDIR}/cirkulon)
  set(cirkulon_default_gamedatadir ${CMAKE_INSTALL_DATADIR}/cirkulon)
endif()
if(NOT DEFINED CIRKULON_INSTALL_GAMEDIR)
  set(CIRKULON_INSTALL_GAMEDIR ${cirkulon_default_gamedir})
endif()
if(NOT DEFINED CIRKULON_INSTALL_GAMEDATADIR)
  set(CIRKULON_INSTALL_GAMEDATADIR ${cirkulon_default_gamedatadir})
endif()

# The launcher finds the game and its data relative to its own directory.
foreach(dir IN ITEMS CMAKE_INSTALL_BINDIR CIRKULON_INSTALL_GAMEDIR CIRKULON_INSTALL_GAMEDATADIR)
  cmake_path(ABSOLUTE_PATH ${dir} BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE full_${dir})
endforeach()
file(RELATIVE_PATH CIRKULON_LAUNCHER_TO_DATA
  ${full_CMAKE_INSTALL_BINDIR} ${full_CIRKULON_INSTALL_GAMEDATADIR})
file(RELATIVE_PATH CIRKULON_LAUNCHER_TO_GAME
  ${full_CMAKE_INSTALL_BINDIR} ${full_CIRKULON_INSTALL_GAMEDIR}/cirkulon)
configure_file(${PROJECT_SOURCE_DIR}/cmake/cirkulon-launcher.in
  ${PROJECT_BINARY_DIR}/launcher/cirkulon @ONLY)

# Manual pages are installed compressed, without a time stamp, as distributions ship them: the
# game's in section 6, the replay tool's in section 1.
find_program(CIRKULON_GZIP gzip REQUIRED)
foreach(page IN ITEMS cirkulon.6 cirkulon-replay.1)
  set(built_page ${PROJECT_BINARY_DIR}/man/${page})
  add_custom_command(OUTPUT ${built_page}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/${page} ${built_page}
    COMMAND ${CIRKULON_GZIP} -9nf ${built_page}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/${page}
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  list(APPEND cirkulon_man_pages ${built_page}.gz)
  string(REGEX REPLACE "^.*\\." "" section ${page})
  install(FILES ${built_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(cirkulon_man_pages ALL DEPENDS ${cirkulon_man_pages})

install(PROGRAMS ${PROJECT_BINARY_DIR}/launcher/cirkulon DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS cirkulon RUNTIME DESTINATION ${CIRKULON_INSTALL_GAMEDIR})
# The replay tool needs no data and no working directory of its own: it is started by its name,
# beside the launcher.
install(TARGETS cirkulon-replay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/menu.bmp data/menu-2x.bmp data/menu-3x.bmp
  DESTINATION ${CIRKULON_INSTALL_GAMEDATADIR})
install(FILES data/cirkulon.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${CIRKULON_APP_ID}.desktop)
install(FILES data/cirkulon.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${CIRKULON_APP_ID}.svg)
install(FILES data/cirkulon.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME ${CIRKULON_APP_ID}.png)
install(FILES data/cirkulon.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME ${CIRKULON_APP_ID}.metainfo.xml)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The pages that the README links, and its screenshots, beside it as in the sources, so that its
# links lead somewhere once installed. A player reads the manual page; these are for whoever wants
# the rest: the timeline's format, which cirkulon-replay(1) points at, the tests, the packaging.
file(GLOB cirkulon_doc_pages CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/docs/*.md ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES ${cirkulon_doc_pages} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# The Debian package says the same in Debian's own files (below): its copyright file holds the
# licence and its changelog.gz the changes, so these two stay out of it.
install(FILES CHANGELOG.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT upstream_doc)

# The maintainer, named in the package's fields and in its changelog.
set(CIRKULON_DEB_MAINTAINER "Cirkulon developers <cirkulon@users.noreply.github.com>"
  CACHE STRING "Maintainer of the Debian package: a name and an address")

# Debian's documentation files, in the package only: the machine-readable copyright file and,
# as a native package has it, CHANGELOG.md in Debian's changelog format, compressed without a
# time stamp.
find_program(CIRKULON_AWK awk REQUIRED)
set(cirkulon_changelog ${PROJECT_BINARY_DIR}/debian/changelog)
add_custom_command(OUTPUT ${cirkulon_changelog}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/debian
  COMMAND ${CIRKULON_AWK} -v package=cirkulon -v maintainer=${CIRKULON_DEB_MAINTAINER}
    -f ${PROJECT_SOURCE_DIR}/cmake/debian-changelog.awk ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    > ${cirkulon_changelog}
  COMMAND ${CIRKULON_GZIP} -9nf ${cirkulon_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/debian-changelog.awk
  COMMENT "Writing the changelog of the Debian package"
  VERBATIM)
add_custom_target(cirkulon_changelog ALL DEPENDS ${cirkulon_changelog}.gz)
install(FILES data/debian/copyright ${cirkulon_changelog}.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

# The Debian package. dpkg-shlibdeps finds the libraries the game links; SDL opens libGL.so.1
# itself at run time, which no link shows, so libgl1 is named here.
set(CPACK_PACKAGE_NAME cirkulon)
set(CPACK_PACKAGE_VENDOR "Cirkulon developers")
set(CPACK_PACKAGE_CONTACT ${CIRKULON_DEB_MAINTAINER})
set(CPACK_PACKAGE_HOMEPAGE_URL https://github.com/cirkulon/cirkulon)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D brick-breaking game on a round field")
# One line of the Description field a line here: Debian wants them under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Cirkulon is a real-time brick-breaking game seen in 3D. The field is a disc;"
  "the paddle runs on a ring around it and the camera turns with it. Knock 150"
  "glowing bricks out of the field, then the red mother brick at its centre,"
  "with six bonuses at hand: split the balls, pass through bricks, speed them"
  "up, invert the controls, or change the paddle's size.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# One package of the game and of Debian's files, without the upstream licence and changelog.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS libgl1)
include(CPack)
