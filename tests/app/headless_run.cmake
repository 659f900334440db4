# A headless run on an empty data folder creates the save file with default progress and a digest
# that an independent SHA-256 tool confirms; a hand-edited file is reset to defaults.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${PAINTBALL}" --headless --frames 10 --data-dir "${WORK}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "paintball exited with ${rc}")
endif()
file(READ "${WORK}/SaveFile.json" text)
string(JSON coins GET "${text}" UserCoins)
string(JSON stored GET "${text}" hashedSaveData)
string(JSON password GET "${text}" Password)
if(NOT coins EQUAL 0)
  message(FATAL_ERROR "expected 0 coins, found ${coins}")
endif()

# Recompute: the file with an empty digest field, plus the password, through sha256sum.
string(REGEX REPLACE "\"hashedSaveData\": \"[0-9A-F]*\"" "\"hashedSaveData\": \"\"" covered "${text}")
file(WRITE "${WORK}/covered.txt" "${covered}${password}")
execute_process(COMMAND sha256sum "${WORK}/covered.txt" OUTPUT_VARIABLE sum)
string(SUBSTRING "${sum}" 0 64 hex)
string(TOUPPER "${hex}" hex)
# Unpad: each byte as one or two digits.
set(unpadded "")
foreach(i RANGE 0 62 2)
  string(SUBSTRING "${hex}" ${i} 2 byte)
  string(REGEX REPLACE "^0" "" byte "${byte}")
  string(APPEND unpadded "${byte}")
endforeach()
if(NOT unpadded STREQUAL stored)
  message(FATAL_ERROR "digest ${stored} does not match sha256sum's ${unpadded}")
endif()

# Hand-edit the coins: the next run resets the file to defaults.
string(REPLACE "\"UserCoins\": 0" "\"UserCoins\": 5000" edited "${text}")
file(WRITE "${WORK}/SaveFile.json" "${edited}")
execute_process(COMMAND "${PAINTBALL}" --headless --frames 10 --data-dir "${WORK}" RESULT_VARIABLE rc
                ERROR_VARIABLE err)
file(READ "${WORK}/SaveFile.json" after)
string(JSON coins GET "${after}" UserCoins)
if(NOT rc EQUAL 0 OR NOT coins EQUAL 0 OR NOT err MATCHES "Changes Detected")
  message(FATAL_ERROR "an edited file was not reset (exit ${rc}, coins ${coins}):\n${err}")
endif()
# A bad command line is refused with status 2.
execute_process(COMMAND "${PAINTBALL}" --no-such-option RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "no-such-option")
  message(FATAL_ERROR "an unknown option gave exit ${rc}:\n${err}")
endif()
# A broken arena file stops the game with status 2 and a message naming the file.
file(MAKE_DIRECTORY "${WORK}/assets/arenas")
file(WRITE "${WORK}/assets/arenas/paint_yard.json" "{\"name\": \"x\"}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env PAINTBALL_ASSETS=${WORK}/assets
                "${PAINTBALL}" simulate --mode ffa --data-dir "${WORK}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "paint_yard.json: floor: missing")
  message(FATAL_ERROR "a broken arena gave exit ${rc}:\n${err}")
endif()

# Two simulations with the same seed print the same bytes.
foreach(run 1 2)
  file(REMOVE_RECURSE "${WORK}/sim${run}")
  execute_process(COMMAND "${PAINTBALL}" simulate --mode ffa --seed 7 --json --data-dir "${WORK}/sim${run}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out${run})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "simulate exited with ${rc}")
  endif()
endforeach()
if(NOT out1 STREQUAL out2)
  message(FATAL_ERROR "same seed, different matches:\n${out1}${out2}")
endif()
string(JSON kills GET "${out1}" kills)
string(JSON coins GET "${out1}" coins)
file(READ "${WORK}/sim1/SaveFile.json" saved)
string(JSON saved_coins GET "${saved}" UserCoins)
math(EXPR expected "${kills} * 15")
if(NOT coins EQUAL expected OR NOT saved_coins EQUAL expected)
  message(FATAL_ERROR "coins ${coins} and saved ${saved_coins} for ${kills} kills")
endif()

message(STATUS "save file created, digest confirmed by sha256sum, edited file reset, bad arena refused, simulation repeatable")
