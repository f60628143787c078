# The programs that a browser build runs on the build machine, built from
# the same sources in a native tree of their own (build-web/native): the
# font table maker, whose FreeType and font files a browser has neither,
# and, for the browser tests, yoxrender, whose pages they compare with.
include(ExternalProject)

set(YOX_NATIVE_DIR ${CMAKE_BINARY_DIR}/native)
set(YOX_NATIVE_FONT_TABLE_MAKER ${YOX_NATIVE_DIR}/src/platform/fonts/yox_font_table_maker)
set(YOX_NATIVE_YOXRENDER ${YOX_NATIVE_DIR}/bin/yoxrender)
set(yox_native_targets yox_font_table_maker)
set(yox_native_products ${YOX_NATIVE_FONT_TABLE_MAKER})
if(YOX_BUILD_TESTS)
  list(APPEND yox_native_targets yoxrender)
  list(APPEND yox_native_products ${YOX_NATIVE_YOXRENDER})
endif()
list(TRANSFORM yox_native_targets PREPEND "--target;" OUTPUT_VARIABLE yox_native_build_args)

ExternalProject_Add(yox_native_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${YOX_NATIVE_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DYOX_WITH_QT=OFF -DYOX_BUILD_TESTS=OFF
             -DYOX_BUILD_BENCH=OFF -DYOX_WERROR=${YOX_WERROR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> ${yox_native_build_args}
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${yox_native_products}
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)
