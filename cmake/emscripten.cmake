# The toolchain of the viewer in the browser (build-web/): Debian's
# emscripten package, with nothing downloaded at build time (its ports are
# never used, and its system libraries come prebuilt with the package).
#   cmake -S . -B build-web -G Ninja --toolchain cmake/emscripten.cmake
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emcc's JavaScript optimiser requires the acorn module, which Debian keeps
# in /usr/share/nodejs; a Node.js from elsewhere does not look there.
set(YOX_EMSCRIPTEN_ENV ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER ${YOX_EMSCRIPTEN_ENV})
set(CMAKE_CXX_LINKER_LAUNCHER ${YOX_EMSCRIPTEN_ENV})

# The site's size is one of its measures: optimised for size, without
# debugging information, unless asked otherwise.
set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "The build type of the browser build")
