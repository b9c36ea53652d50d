# SPDX-License-Identifier: GPL-3.0-or-later
# Desktop integration and the Debian package.
#
# The programs install themselves (their own CMakeLists); this file adds what a desktop needs
# to show Vellix in its menus (launcher, icons, AppStream data), the documentation, and the
# CPack set-up that turns an install into a .deb:
#
#   cmake --install <build> --prefix <dir>
#   cpack --config <build>/CPackConfig.cmake -B <out>      (or scripts/package-check)
#
# It only needs the project() call to have run, so it works both when the top-level file
# includes it at its end and when it is injected with -DCMAKE_PROJECT_INCLUDE.

include_guard(GLOBAL)
include(GNUInstallDirs)

set(_vellix_packaging ${CMAKE_CURRENT_LIST_DIR}/../packaging)
cmake_path(NORMAL_PATH _vellix_packaging)

# --- desktop integration ---
install(FILES ${_vellix_packaging}/org.vellix.vellix.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_vellix_packaging}/org.vellix.vellix.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(_size IN ITEMS 16 32 48 64 128 256)
  install(FILES ${_vellix_packaging}/icons/hicolor/${_size}x${_size}/apps/vellix.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
endforeach()
install(FILES ${_vellix_packaging}/icons/vellix.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# --- documentation ---
# The folder carries the package's name, not the project's, as Debian's tools expect.
set(VELLIX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vellix)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${VELLIX_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/tools/pen-emulator/README.md
        DESTINATION ${VELLIX_DOC_DIR} RENAME pen-emulator.md)
install(FILES ${_vellix_packaging}/copyright DESTINATION ${VELLIX_DOC_DIR})

# The change log and the manual pages go out compressed, as Debian's tools expect them:
# gzip -9n, so that the same source gives the same bytes (no name, no time stamp inside).
find_program(VELLIX_GZIP gzip REQUIRED)
set(_vellix_compressed)
function(_vellix_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${VELLIX_GZIP} -9n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${output}"
    VERBATIM)
  set(_vellix_compressed ${_vellix_compressed} ${output} PARENT_SCOPE)
endfunction()
set(_vellix_doc_out ${PROJECT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${_vellix_doc_out})
_vellix_gzip(${_vellix_packaging}/changelog ${_vellix_doc_out}/changelog.gz)
install(FILES ${_vellix_doc_out}/changelog.gz DESTINATION ${VELLIX_DOC_DIR})
foreach(_page IN ITEMS vellix vellix-cli vellix-pen-emulator)
  _vellix_gzip(${PROJECT_SOURCE_DIR}/docs/man/${_page}.1 ${_vellix_doc_out}/${_page}.1.gz)
  install(FILES ${_vellix_doc_out}/${_page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(vellix_compressed_docs ALL DEPENDS ${_vellix_compressed})

# --- Debian package ---
set(VELLIX_PACKAGE_MAINTAINER "The Vellix developers <maintainers@vellix.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellix)
set(CPACK_PACKAGE_VENDOR "The Vellix developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VELLIX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "companion program of the VELLIX reading pen")
# Lines of the long description are kept under 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION [[
Vellix fetches the text stored in the VELLIX hand-held reading pen over a
serial line into its text window, every character coloured by how well the
pen read it and sized like the print it was read from. It erases the pen,
optionally keeping its most recent translated words, reads the pen's status
and writes its configuration.

Around that it is a small editor for Rich Text and plain text with find,
printing and a table editor, in German, English, French, Spanish and Italian.

The package also holds vellix-cli, which fetches, erases, reads the status of
and configures the pen from a terminal or a script, and vellix-pen-emulator,
which plays the pen's side of the serial line on a pseudo-terminal, to try the
program without a pen.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)          # vellix_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELLIX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)            # needs dpkg-shlibdeps (dpkg-dev)
# Qt loads its platform plugin when the program starts, out of sight of dpkg-shlibdeps: on
# Debian 12 the X11 one (xcb) ships in libqt6gui6, so that package is named here in its own
# right, not only as a library the binary links.
#
# Proofreading opens the Hunspell dictionaries of the five interface languages at run time
# (British English beside American); libhunspell itself comes through dpkg-shlibdeps.
#
# Reading aloud: the synthesiser's voices are data beside its library, and Qt finds its sound
# output through a plugin of the multimedia package.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6gui6 (>= 6.4), libqt6multimedia6 (>= 6.4), libespeak-ng1, espeak-ng-data, libsndfile1, hunspell-de-de, hunspell-en-us, hunspell-en-gb, hunspell-fr, hunspell-es, hunspell-it, libsqlite3-0 (>= 3.40)")
# Native Wayland windows (without it Qt runs through XWayland) and Qt's own dialog texts in the
# interface languages.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-gtk-platformtheme")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

include(CPack)
