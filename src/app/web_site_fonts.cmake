# Copies the font files that the built table of font units names into the
# site, and the licence of the package that each came from. Only the
# Liberation faces go with the site: their licence (SIL OFL 1.1) lets them
# be passed on with it, which the core fonts' does not.
#   cmake -DTABLE=built_face_designs.cpp -DOUT=site/fonts -DSTAMP=done.stamp
#         -P web_site_fonts.cmake
file(STRINGS ${TABLE} file_lines REGEX "\\.file = \"")
set(files)
foreach(line ${file_lines})
  string(REGEX REPLACE ".*\\.file = \"([^\"]*)\".*" "\\1" path "${line}")
  list(APPEND files ${path})
endforeach()
list(REMOVE_DUPLICATES files)
if(NOT files)
  message(FATAL_ERROR "${TABLE} names no font files")
endif()

file(MAKE_DIRECTORY ${OUT})
set(licences)
foreach(path ${files})
  execute_process(COMMAND dpkg-query -S ${path} OUTPUT_VARIABLE owner RESULT_VARIABLE failed
                  ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE ":.*" "" package "${owner}")
  if(failed OR NOT package MATCHES "^fonts-liberation2?$")
    message(FATAL_ERROR "${path} is not a file of the Liberation fonts' packages; "
                        "the site carries only those, whose licence lets them go with it")
  endif()
  get_filename_component(name ${path} NAME)
  file(COPY_FILE ${path} ${OUT}/${name} ONLY_IF_DIFFERENT)
  list(APPEND licences ${package})
endforeach()
list(REMOVE_DUPLICATES licences)
foreach(package ${licences})
  file(COPY_FILE /usr/share/doc/${package}/copyright ${OUT}/${package}.copyright
       ONLY_IF_DIFFERENT)
endforeach()
file(TOUCH ${STAMP})
