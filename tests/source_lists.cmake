# Every source file of the tree is built: the libraries and programs name their sources one
# by one, so a file left out of its CMakeLists.txt would otherwise be left out silently.
#   cmake -DROOT=<source dir> -P source_lists.cmake
cmake_minimum_required(VERSION 3.25)

set(missing "")
file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/src/*.cpp" "${ROOT}/apps/*.cpp"
     "${ROOT}/tests/*.cpp" "${ROOT}/tools/*.cpp" "${ROOT}/bench/*.cpp" "${ROOT}/fuzz/*.cpp")
foreach(source IN LISTS sources)
  # Named, relative to its folder, in the CMakeLists.txt of that folder or of one above it.
  get_filename_component(dir "${ROOT}/${source}" DIRECTORY)
  set(found FALSE)
  while(NOT found)
    if(EXISTS "${dir}/CMakeLists.txt")
      file(RELATIVE_PATH name "${dir}" "${ROOT}/${source}")
      file(READ "${dir}/CMakeLists.txt" text)
      string(FIND "${text}" "${name}" at)
      if(NOT at EQUAL -1)
        set(found TRUE)
      endif()
    endif()
    if(dir STREQUAL ROOT)
      break()
    endif()
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
  if(NOT found)
    list(APPEND missing "${source}")
  endif()
endforeach()

if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "source files no CMakeLists.txt names:\n  ${text}")
endif()
