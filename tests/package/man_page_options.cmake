# The options a program's --help prints and those its manual page names are the same set, so
# that neither tells of an option the other leaves out.
#   cmake -DPROGRAM=<binary> -DPAGE=<troff source> [-DHELP_IN_PAGE_ONLY=ON] -P man_page_options.cmake
# HELP_IN_PAGE_ONLY checks one way only: every option of --help is in the page.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${PROGRAM}" --help
                OUTPUT_VARIABLE help RESULT_VARIABLE status TIMEOUT 20)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help ended with ${status}")
endif()
string(REGEX MATCHALL "--[a-z][a-z0-9-]*[a-z0-9]" help_options "${help}")
list(REMOVE_DUPLICATES help_options)
if(NOT help_options)
  message(FATAL_ERROR "${PROGRAM} --help names no option")
endif()

# In troff an option is written \-\-name (a plain "-" may print as a hyphen, not a minus).
file(READ "${PAGE}" page)
string(REGEX MATCHALL "\\\\-\\\\-[a-z][a-z0-9\\\\-]*[a-z0-9]" page_options "${page}")
string(REPLACE "\\-" "-" page_options "${page_options}")
list(REMOVE_DUPLICATES page_options)

set(faults "")
foreach(option IN LISTS help_options)
  if(NOT option IN_LIST page_options)
    list(APPEND faults "${option} is in --help but not in the manual page")
  endif()
endforeach()
if(NOT HELP_IN_PAGE_ONLY)
  foreach(option IN LISTS page_options)
    if(NOT option IN_LIST help_options)
      list(APPEND faults "${option} is in the manual page but not in --help")
    endif()
  endforeach()
endif()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "${PAGE}:\n  ${text}")
endif()
