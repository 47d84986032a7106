# `cmake --install` into an empty prefix puts in place what a desktop needs to offer the
# player: both programs, their manual pages, a valid desktop entry whose program and icon are
# installed, and the example demo.
#   cmake -DBUILD=<build dir> -DPREFIX=<empty dir to install into> -DVALIDATE=<desktop-file-validate>
#         -P install_tree.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                OUTPUT_QUIET ERROR_VARIABLE error RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${error}")
endif()

set(faults "")
foreach(program tuikekone tuikekone-render)
  execute_process(COMMAND test -f "${PREFIX}/bin/${program}" -a -x "${PREFIX}/bin/${program}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(APPEND faults "no program bin/${program}")
  endif()
endforeach()
foreach(page man6/tuikekone.6.gz man1/tuikekone-render.1.gz)
  set(file "${PREFIX}/share/man/${page}")
  execute_process(COMMAND gzip -t "${file}" RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    list(APPEND faults "no readable manual page share/man/${page}")
  endif()
endforeach()

set(desktop "${PREFIX}/share/applications/tuikekone.desktop")
if(NOT EXISTS "${desktop}")
  list(APPEND faults "no desktop entry share/applications/tuikekone.desktop")
else()
  execute_process(COMMAND "${VALIDATE}" "${desktop}" OUTPUT_VARIABLE report ERROR_VARIABLE report
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT report STREQUAL "")
    list(APPEND faults "desktop-file-validate: ${report}")
  endif()
  file(STRINGS "${desktop}" exec REGEX "^Exec=")
  string(REGEX MATCH "^Exec=([^ ]+)" _ "${exec}")
  if(NOT EXISTS "${PREFIX}/bin/${CMAKE_MATCH_1}")
    list(APPEND faults "the desktop entry starts '${CMAKE_MATCH_1}', which is not installed")
  endif()
  file(STRINGS "${desktop}" icon REGEX "^Icon=")
  string(REGEX REPLACE "^Icon=" "" icon "${icon}")
  file(GLOB icons "${PREFIX}/share/icons/hicolor/*/apps/${icon}.*")
  if(NOT icons)
    list(APPEND faults "the desktop entry's icon '${icon}' is not installed")
  endif()
endif()

file(GLOB pictures "${PREFIX}/share/tuikekone/example/*.pcx")
file(GLOB songs "${PREFIX}/share/tuikekone/example/*.mod" "${PREFIX}/share/tuikekone/example/*.s3m")
if(NOT pictures OR NOT songs OR NOT EXISTS "${PREFIX}/share/tuikekone/example/file_id.diz")
  list(APPEND faults "the example demo is not complete in share/tuikekone/example")
endif()
if(EXISTS "${PREFIX}/share/tuikekone/example/.made")
  list(APPEND faults "the build's stamp file was installed with the example demo")
endif()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "installed into ${PREFIX}:\n  ${text}")
endif()
