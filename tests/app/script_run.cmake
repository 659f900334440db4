# Runs one UI script headless on an empty data folder, from the repository root; it must pass.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${PAINTBALL}" --headless --seed 1 --data-dir "${WORK}" --script "${SCRIPT}"
                WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} failed (exit ${rc}):\n${err}")
endif()
