# Runs yoxrender with fixed metrics on one golden document and compares its
# trace with the expected one. Variables: YOXRENDER, DOCUMENT, OUTPUT_DIR.
get_filename_component(directory ${DOCUMENT} DIRECTORY)
get_filename_component(name ${DOCUMENT} NAME_WE)
set(expected ${directory}/${name}.trace)
set(actual ${OUTPUT_DIR}/${name}.actual.trace)

set(arguments)
if(EXISTS ${directory}/${name}.args)
  file(READ ${directory}/${name}.args text)
  string(STRIP "${text}" text)
  separate_arguments(arguments UNIX_COMMAND "${text}")
endif()

file(MAKE_DIRECTORY ${OUTPUT_DIR})
execute_process(
  COMMAND ${YOXRENDER} --metrics fixed --trace - ${arguments} ${DOCUMENT}
  OUTPUT_FILE ${actual}
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "yoxrender ended with status ${status}: ${errors}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${expected} ${actual}
                RESULT_VARIABLE different)
if(different)
  execute_process(COMMAND diff -u ${expected} ${actual} OUTPUT_VARIABLE changes)
  message(FATAL_ERROR "trace differs from ${expected}; actual trace kept in "
                      "${actual}:\n${changes}")
endif()
file(REMOVE ${actual})
