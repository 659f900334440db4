# Runs one UI script headless on an empty data folder, from the repository root; it must pass.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
# A script may ask for more options on a line of its own: "# options: --front-end kit".
file(STRINGS "${SCRIPT}" option_lines REGEX "^# options: ")
set(extra)
foreach(line ${option_lines})
  string(REGEX REPLACE "^# options: " "" line "${line}")
  separate_arguments(words UNIX_COMMAND "${line}")
  list(APPEND extra ${words})
endforeach()
execute_process(COMMAND "${PAINTBALL}" --headless --seed 1 --data-dir "${WORK}" ${extra} --script "${SCRIPT}"
                WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} failed (exit ${rc}):\n${err}")
endif()
