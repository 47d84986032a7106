# Turns a PSF1 console font (gzip-compressed) into a C++ source holding its 256 glyphs
# of 16 rows each. Run with -DPSF=<font.psf.gz> -DOUT=<file.cpp>.
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
set(raw ${OUT}.psf)
execute_process(COMMAND gzip -dc ${PSF} OUTPUT_FILE ${raw} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot decompress ${PSF}")
endif()
file(READ ${raw} hex HEX)
string(SUBSTRING "${hex}" 0 4 magic)
string(SUBSTRING "${hex}" 6 2 charsize_hex)
if(NOT magic STREQUAL "3604")
  message(FATAL_ERROR "${PSF} is not a PSF1 font")
endif()
math(EXPR charsize "0x${charsize_hex}")
if(NOT charsize EQUAL 16)
  message(FATAL_ERROR "${PSF} has ${charsize}-row glyphs, 16 expected")
endif()
# 256 glyphs of 16 bytes after the 4-byte header: 8192 hex digit pairs.
string(SUBSTRING "${hex}" 8 8192 glyphs)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${glyphs}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" body "${body}")
file(WRITE ${OUT}
"// Generated from ${PSF} (Debian console-data, GPL-2.0). Do not edit.\n"
"#include <cstdint>\n"
"namespace tk {\n"
"extern const std::uint8_t kVgaFont8x16[256 * 16];\n"
"const std::uint8_t kVgaFont8x16[256 * 16] = {\n${body}};\n"
"}  // namespace tk\n")
file(REMOVE ${raw})
