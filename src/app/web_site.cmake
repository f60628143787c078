# The viewer in a browser and its site (build-web/site): plain static files
# that any web server can serve. The program is yoxview.js and yoxview.wasm;
# the page is the web host's (src/platform/web/site); the fonts are the
# files that the table of font units was made from, with their licence.
add_executable(yoxview_web yoxview_web_main.cpp)
target_link_libraries(yoxview_web PRIVATE yox_shell yox_web)
set_target_properties(yoxview_web PROPERTIES OUTPUT_NAME yoxview SUFFIX .js
                                             RUNTIME_OUTPUT_DIRECTORY ${YOX_SITE_DIR})
# The program waits for input inside its message loop; Asyncify lets it be
# suspended there, and in its dialogs, while the page goes back to the
# browser (the choice, and what it costs, is in bench/RESULTS.md). Only the
# functions that can be on the stack when it is suspended are rewritten for
# it: those that the web host's waits are reached through, calls through a
# pointer included, from main down to GetMessage, GetOpenFileName and
# MessageBox (the file and memory failures of a load, of the main window
# and of the handler table all end in a message box). Rewriting every
# function that calls through a pointer instead would add 160 KB. A name
# that the optimiser inlined away is only warned about; a function missing
# here that suspends stops the program with a trap, which the browser tests
# of each of these paths would show.
set(yox_suspending_functions
  main __original_main
  yox::programEntry* yox::startViewer* yox::startUp* yox::commandLoop*
  yox::waitForEvent* yox::askDocumentName* yox::loadDocument* yox::openDocumentFile*
  yox::measureDocumentFile* yox::readDocumentFile* yox::raiseFatalError*
  yox::createMainWindow* yox::registerHandler* "yox::(anonymous namespace)::checkProcessor*"
  win16::GetMessage* win16::GetOpenFileName* win16::MessageBox*)
list(JOIN yox_suspending_functions "\",\"" yox_suspending_json)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/suspending_functions.json "[\"${yox_suspending_json}\"]\n")
# The program's JavaScript is compiled as it arrives, away from the page's
# thread, rather than function by function when first called: nearly all of
# it runs before the first page (web_eager_compile.js is V8's hint for that,
# and has to be the file's first line).
set(yox_eager_compile ${CMAKE_CURRENT_SOURCE_DIR}/web_eager_compile.js)
set_property(TARGET yoxview_web APPEND PROPERTY LINK_DEPENDS ${yox_eager_compile})
target_link_options(yoxview_web PRIVATE
  --extern-pre-js=${yox_eager_compile}
  -sMODULARIZE=1 -sEXPORT_NAME=createYoxview -sENVIRONMENT=web
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_IGNORE_INDIRECT=1
  -sASYNCIFY_ADD=@${CMAKE_CURRENT_BINARY_DIR}/suspending_functions.json
  -sALLOW_MEMORY_GROWTH=1 -sINVOKE_RUN=0
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=callMain
  # The program's files are the web host's own (platform/web/page_files),
  # not emscripten's file system.
  -sFILESYSTEM=0
  -Wl,--gc-sections)

# The page with the program's icon, and the sample documents
# (index.html?doc=examples/tour.yox).
set(yox_site_files ${PROJECT_SOURCE_DIR}/data/icons/org.yoxview.Viewer.svg icon.svg)
foreach(file index.html viewer.css viewer.js)
  list(APPEND yox_site_files ${PROJECT_SOURCE_DIR}/src/platform/web/site/${file} ${file})
endforeach()
foreach(file tour.yox long.yox)
  list(APPEND yox_site_files ${PROJECT_SOURCE_DIR}/examples/${file} examples/${file})
endforeach()
set(yox_site_copies)
while(yox_site_files)
  list(POP_FRONT yox_site_files source copy)
  add_custom_command(OUTPUT ${YOX_SITE_DIR}/${copy}
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${YOX_SITE_DIR}/${copy}
                     DEPENDS ${source})
  list(APPEND yox_site_copies ${YOX_SITE_DIR}/${copy})
endwhile()

set(yox_built_face_designs ${CMAKE_BINARY_DIR}/src/platform/fonts/built_face_designs.cpp)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/site_fonts.stamp
  COMMAND ${CMAKE_COMMAND} -DTABLE=${yox_built_face_designs} -DOUT=${YOX_SITE_DIR}/fonts
          -DSTAMP=${CMAKE_CURRENT_BINARY_DIR}/site_fonts.stamp -P ${CMAKE_CURRENT_SOURCE_DIR}/web_site_fonts.cmake
  DEPENDS ${yox_built_face_designs} ${CMAKE_CURRENT_SOURCE_DIR}/web_site_fonts.cmake
  COMMENT "Copying the fonts and their licence into the site")

add_custom_target(yox_site ALL DEPENDS yoxview_web ${yox_site_copies}
                                       ${CMAKE_CURRENT_BINARY_DIR}/site_fonts.stamp)
