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
message(STATUS "save file created, digest confirmed by sha256sum, edited file reset")
