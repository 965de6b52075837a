# Runs kelto-player on a data folder built by kelto-databuild and checks its
# exit code and one line of its output.
#   cmake -DPLAYER=... -DDATABUILD=... -DDATA=<folder> [-DDESCRIPTION=<json>]
#         -DEXPECT_EXIT=<code> -DEXPECT_OUTPUT=<text> [-DHOME_IS_FILE=ON] -P PlayerStartupTest.cmake
# Without DESCRIPTION the data folder is left empty (no "mainData"). With
# HOME_IS_FILE the home folder given to the player is a regular file.

file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")
if(DESCRIPTION)
  execute_process(COMMAND "${DATABUILD}" --out "${DATA}" "${DESCRIPTION}" RESULT_VARIABLE built OUTPUT_VARIABLE log
                  ERROR_VARIABLE log)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "kelto-databuild failed (${built}):\n${log}")
  endif()
endif()
if(HOME_IS_FILE)
  file(WRITE "${DATA}/home" "")
endif()
execute_process(COMMAND "${PLAYER}" --headless --data "${DATA}" --home "${DATA}/home" RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL EXPECT_EXIT)
  message(FATAL_ERROR "kelto-player exited with ${result}, expected ${EXPECT_EXIT}:\n${output}")
endif()
string(FIND "${output}" "${EXPECT_OUTPUT}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "kelto-player did not print \"${EXPECT_OUTPUT}\":\n${output}")
endif()
