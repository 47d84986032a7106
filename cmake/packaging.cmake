# What `cmake --install` puts in place besides the two programs (installed by apps/), and the
# Debian package `cpack -G DEB` makes of it. Included from the top-level CMakeLists.txt after
# GNUInstallDirs and the example demo's target.

# Manual pages, compressed as Debian keeps them (gzip -9, no name or time stamp inside).
set(TK_MAN_PAGES tuikekone.6 tuikekone-render.1)
set(TK_MAN_OUTPUTS "")
foreach(page IN LISTS TK_MAN_PAGES)
  string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section "${page}")
  set(plain ${CMAKE_BINARY_DIR}/man/${page})
  add_custom_command(
    OUTPUT ${plain}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/man/${page} ${plain}
    COMMAND gzip -9nf ${plain}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}
    COMMENT "Compressing the manual page ${page}")
  list(APPEND TK_MAN_OUTPUTS ${plain}.gz)
  install(FILES ${plain}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(man-pages ALL DEPENDS ${TK_MAN_OUTPUTS})

install(FILES packaging/tuikekone.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/tuikekone.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/copyright README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The example demo, written by make-example-demo at build time, to try the player on.
install(DIRECTORY ${TK_EXAMPLE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tuikekone/example
        PATTERN .made EXCLUDE)

# --- Debian package ---------------------------------------------------------------------------
set(TUIKEKONE_MAINTAINER "TUIKEKONE maintainers <maintainers@users.noreply.c-seed-3be33d66.example>"
    CACHE STRING "The Debian package's maintainer, as 'Name <address>'")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tuikekone)
set(CPACK_PACKAGE_VENDOR "TUIKEKONE maintainers")
set(CPACK_PACKAGE_CONTACT "${TUIKEKONE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture-and-music show player of the DOS/VGA era")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/COPYING)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TUIKEKONE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps turns the libraries the programs link (SDL2, libopenmpt, libpng, ...) into
# Depends with the versions the build machine's packages ask for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# tuikekone-render --video runs ffmpeg; everything else works without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
# The long description under the summary; CPack indents its lines and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "TUIKEKONE 1.72 plays a demo: a directory or an archive (zip, lha, rar, 7z, tar)
holding a tracker module (S3M or MOD), PCX pictures and a closing text. Each
picture is animated by one of five full-screen effects chosen from its file
name for as long as the song stays at one order position; then the closing
text is typed out in VGA text mode.

tuikekone-render renders a show headless, far faster than real time, as a
video (through ffmpeg), PNG frames, WAV audio and a JSON timeline.")

include(CPack)

# The checks of what is installed and of the manual pages.
add_subdirectory(tests/package ${CMAKE_BINARY_DIR}/tests/package)
