# Run by cpack on the files staged for the Debian package, before it is made: Debian keeps a
# game's executables in /usr/games (on every user's PATH), not /usr/bin. Both move together, so
# paintball still finds paintball-desktop beside it and its assets at ../share/paintball-arena.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
set(moved 0)
foreach(file ${staged})
  if(file MATCHES "^(.*/usr)/bin/([^/]+)$")
    file(MAKE_DIRECTORY "${CMAKE_MATCH_1}/games")
    file(RENAME "${file}" "${CMAKE_MATCH_1}/games/${CMAKE_MATCH_2}")
    set(bin_dir "${CMAKE_MATCH_1}/bin")
    math(EXPR moved "${moved} + 1")
  endif()
endforeach()
if(moved EQUAL 0)
  message(FATAL_ERROR "no executables staged under ${CPACK_TEMPORARY_DIRECTORY}/usr/bin")
endif()
file(REMOVE_RECURSE "${bin_dir}")  # emptied above
