# The browser build (Emscripten): the same targets as cmake/Dependencies.cmake, made from the
# libraries scripts/web built for the page from Debian's sources and installed in PB_WEB_PREFIX.
# Header-only libraries (nlohmann/json, GLM, CLI11, stb) come from Debian's /usr/include, searched
# after Emscripten's own system headers so that the C library's headers stay the page's.
set(PB_WEB_PREFIX "" CACHE PATH "Where scripts/web installed SDL2, SDL2_mixer, Bullet, Recast/Detour, zlib and libcrypto")
if(NOT PB_WEB_PREFIX)
  message(FATAL_ERROR "The browser build needs -DPB_WEB_PREFIX (scripts/web sets it)")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${PB_WEB_PREFIX}")
include_directories(SYSTEM ${PROJECT_SOURCE_DIR}/web/include)
# Routines hand over with symmetric transfer, a tail call: WebAssembly tail calls (Chromium 112+).
add_compile_options(-idirafter /usr/include -Wno-deprecated-experimental-coroutine -mtail-call)
# The game catches library exceptions (JSON parsing, the command line) at its boundaries.
add_compile_options(-fexceptions)
add_link_options(-mtail-call -fexceptions)

find_package(Threads REQUIRED)

function(pb_web_headers name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
endfunction()
pb_web_headers(nlohmann_json::nlohmann_json)
pb_web_headers(glm::glm)
pb_web_headers(CLI11::CLI11)
pb_web_headers(PkgConfig::EPOXY)      # WebGL 2 comes with Emscripten's GLES3 headers
pb_web_headers(PkgConfig::LIBNOTIFY)  # a page has no desktop notifications
add_library(PkgConfig::STB INTERFACE IMPORTED GLOBAL)
target_include_directories(PkgConfig::STB INTERFACE /usr/include/stb)

function(pb_web_library name)
  cmake_parse_arguments(ARG "" "INCLUDE" "LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(paths)
  foreach(lib ${ARG_LIBS})
    list(APPEND paths "${PB_WEB_PREFIX}/lib/lib${lib}.a")
  endforeach()
  target_link_libraries(${name} INTERFACE ${paths})
  target_include_directories(${name} INTERFACE "${PB_WEB_PREFIX}/include${ARG_INCLUDE}")
endfunction()
pb_web_library(SDL2::SDL2 INCLUDE /SDL2 LIBS SDL2)
# SDL's audio for the page calls these helpers of Emscripten's JavaScript library.
# (Named in a file: a '$' does not pass through CMake and make unharmed.)
target_link_options(SDL2::SDL2 INTERFACE "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/sdl-library-funcs.json")
pb_web_library(SDL2_mixer::SDL2_mixer INCLUDE /SDL2 LIBS SDL2_mixer)
target_link_libraries(SDL2_mixer::SDL2_mixer INTERFACE SDL2::SDL2)
pb_web_library(PkgConfig::BULLET INCLUDE /bullet LIBS BulletDynamics BulletCollision LinearMath)
pb_web_library(OpenSSL::Crypto LIBS crypto)
pb_web_library(ZLIB::ZLIB LIBS z)
pb_web_library(pb_recast INCLUDE /recastnavigation LIBS DetourCrowd Detour Recast)
