# What `cmake --install` puts in place, and the Debian package `cpack -G DEB` makes of it:
# the programs, the display mode where xscreensaver looks for it with its settings file,
# a desktop entry for the settings, icon 100 in the hicolor theme, the manual pages, the
# licence in Debian's form and a Debian changelog.
include(GNUInstallDirs)

# xscreensaver looks for its display modes and their descriptions in fixed places of the
# system, not under whatever prefix this is installed to: these stay absolute by default, so
# `cmake --install` into /usr/local still gives a mode the daemon runs.
set(MARIVELLE_XSCREENSAVER_HACK_DIR "/usr/libexec/xscreensaver" CACHE STRING
  "Where xscreensaver looks for display modes (Debian's place)")
set(MARIVELLE_XSCREENSAVER_CONFIG_DIR "/usr/share/xscreensaver/config" CACHE STRING
  "Where xscreensaver's settings look for the display modes' descriptions (Debian's place)")
set(MARIVELLE_MAINTAINER "Marivelle authors <maintainers@marivelle.org>")
set(MARIVELLE_DEB_RELEASE 1)
set(MARIVELLE_DEB_VERSION "${PROJECT_VERSION}-${MARIVELLE_DEB_RELEASE}")

# Icon 100 as the theme's PNG files, drawn from the module's own resource at build time, at
# whole multiples of its 32 pixels so it stays crisp.
add_executable(icon_png resources/gen/icon_png.cpp)
target_link_libraries(icon_png PRIVATE saver PkgConfig::PNG)
set(PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(PACKAGE_FILES)
foreach(scale 1 2 4)
  math(EXPR px "32 * ${scale}")
  set(png ${PACKAGE_DIR}/icons/${px}x${px}/marivelle.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PACKAGE_DIR}/icons/${px}x${px}
    COMMAND icon_png ${png} ${scale}
    DEPENDS icon_png
    COMMENT "Icon 100 as a ${px}x${px} PNG")
  list(APPEND PACKAGE_FILES ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${px}x${px}/apps)
endforeach()

# Manual pages, with the version filled in and compressed as Debian keeps them.
foreach(page marivelle.1 marivelle-tool.1 marivelle-xscreensaver.6)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
  configure_file(packaging/man/${page} ${PACKAGE_DIR}/man/${page} @ONLY)
  add_custom_command(OUTPUT ${PACKAGE_DIR}/man/${page}.gz
    COMMAND gzip -9 -n -c ${PACKAGE_DIR}/man/${page} > ${PACKAGE_DIR}/man/${page}.gz
    DEPENDS ${PACKAGE_DIR}/man/${page}
    COMMENT "Compressing the manual page ${page}")
  list(APPEND PACKAGE_FILES ${PACKAGE_DIR}/man/${page}.gz)
  install(FILES ${PACKAGE_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

# Debian's changelog, compressed without a time stamp so the package is reproducible.
configure_file(packaging/debian/changelog ${PACKAGE_DIR}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${PACKAGE_DIR}/changelog.Debian.gz
  COMMAND gzip -9 -n -c ${PACKAGE_DIR}/changelog.Debian > ${PACKAGE_DIR}/changelog.Debian.gz
  DEPENDS ${PACKAGE_DIR}/changelog.Debian
  COMMENT "Compressing the Debian changelog")
list(APPEND PACKAGE_FILES ${PACKAGE_DIR}/changelog.Debian.gz)
add_custom_target(package_files ALL DEPENDS ${PACKAGE_FILES})

install(TARGETS marivelle marivelle-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS marivelle-xscreensaver RUNTIME DESTINATION ${MARIVELLE_XSCREENSAVER_HACK_DIR})
install(FILES packaging/marivelle-xscreensaver.xml DESTINATION ${MARIVELLE_XSCREENSAVER_CONFIG_DIR})
install(FILES packaging/marivelle.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Not in /etc/xdg/autostart: starting the saver when idle is each user's choice (README).
install(FILES packaging/marivelle-autostart.desktop DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES README.md packaging/debian/copyright ${PACKAGE_DIR}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME marivelle)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marivelle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${MARIVELLE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${MARIVELLE_DEB_RELEASE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen saver of dancing figures, with an xscreensaver display mode")
# Debian's tools show each line indented by one space: keep them within 79 characters.
set(CPACK_PACKAGE_DESCRIPTION
  "Marivelle covers the screen in a background colour and animates up to 100\n"
  "rows of dancing figures drifting across it, behind an optional password\n"
  "prompt. A settings dialog sets its speed, rows, colour and password. The\n"
  "package also holds a display mode for xscreensaver and marivelle-tool,\n"
  "which renders frames without a display.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The linked libraries come from dpkg-shlibdeps. FreeType and fontconfig are loaded only at
# the first text (dlopen), which dpkg-shlibdeps cannot see, so they are named here; so are
# the fonts the dialogs draw with, found by name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Liberation 2 is fonts-liberation from Debian 13 on, fonts-liberation2 on Debian 12.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libfreetype6, libfontconfig1, fonts-liberation (>= 1:2) | fonts-liberation2 | fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver, xss-lock")
include(CPack)
