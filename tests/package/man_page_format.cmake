# A manual page formats without a single groff warning, and writes every option with troff's
# minus signs (\-\-name), which a reader can copy into a shell; a plain "--" prints as hyphens.
#   cmake -DGROFF=<groff> -DPAGE=<troff source> -P man_page_format.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${GROFF}" -man -ww -z -Tutf8 "${PAGE}"
                ERROR_VARIABLE warnings RESULT_VARIABLE status TIMEOUT 20)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff on ${PAGE} (status ${status}):\n${warnings}")
endif()

file(STRINGS "${PAGE}" lines)
set(faults "")
set(number 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(line MATCHES "^\\.\\\\\"")
    continue()
  endif()
  if(line MATCHES "--")
    list(APPEND faults "line ${number}: '${line}'")
  endif()
endforeach()
foreach(section NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT "EXIT STATUS" FILES EXAMPLES)
  file(STRINGS "${PAGE}" found REGEX "^\\.SH \"?${section}\"?$")
  if(NOT found)
    list(APPEND faults "no ${section} section")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "${PAGE}: options written with plain hyphens or sections missing:\n  ${text}")
endif()
