# Run at build time (cmake -P): writes OUT, a header naming the commit the source tree is at
# ("unknown" outside git), rewriting it only when the commit changed so nothing rebuilds needlessly.
#   cmake -DSOURCE_DIR=... -DOUT=... -P BuildInfo.cmake
set(commit "unknown")
find_program(GIT git)
if(GIT AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(rc EQUAL 0 AND out MATCHES "^[0-9a-f]+$")
    set(commit "${out}")
  endif()
endif()
set(text "#pragma once\n// Made by cmake/BuildInfo.cmake at build time.\n#define PB_COMMIT \"${commit}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
