# The browser build (Emscripten, see scripts/build-web.sh): only the show, its headless
# backend, the page's backend and the web program. libopenmpt is the one compiled with emcc
# under TK_OPENMPT_PREFIX; SDL is not built.
set(TK_OPENMPT_PREFIX "" CACHE PATH "libopenmpt built with emcc (its install prefix)")
if(NOT EXISTS "${TK_OPENMPT_PREFIX}/lib/libopenmpt.a")
  message(FATAL_ERROR "TK_OPENMPT_PREFIX: no lib/libopenmpt.a under '${TK_OPENMPT_PREFIX}'")
endif()
add_library(PkgConfig::OPENMPT STATIC IMPORTED)
set_target_properties(PkgConfig::OPENMPT PROPERTIES
  IMPORTED_LOCATION "${TK_OPENMPT_PREFIX}/lib/libopenmpt.a"
  INTERFACE_INCLUDE_DIRECTORIES "${TK_OPENMPT_PREFIX}/include")

# Debian's header-only JSON library, seen through a folder of its own: adding /usr/include
# itself would put the host's C library in front of Emscripten's.
set(TK_JSON_INCLUDE "${CMAKE_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${TK_JSON_INCLUDE}")
file(CREATE_LINK /usr/include/nlohmann "${TK_JSON_INCLUDE}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${TK_JSON_INCLUDE}")

# Named by the window's library, which the browser build leaves out.
add_library(SDL2::SDL2 INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)

# C++ exceptions carry the program's exits and errors.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

add_subdirectory(src)
add_subdirectory(src/platform/web)
add_subdirectory(apps/web)
