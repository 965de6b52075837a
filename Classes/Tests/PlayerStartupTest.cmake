# Runs kelto-player for 3 frames on a data folder built by kelto-databuild and
# checks its exit code and its output, which must hold every fragment of
# EXPECT_OUTPUT in that order (fragments separated by "|") and none of
# REJECT_OUTPUT.
#   cmake -DPLAYER=... -DDATABUILD=... -DDATA=<folder> [-DDESCRIPTION=<json>[|<json>...]]
#         -DEXPECT_EXIT=<code> -DEXPECT_OUTPUT=<text> [-DREJECT_OUTPUT=<text>] [-DHOME_IS_FILE=ON]
#         [-DEXPECT_FRAMES=<count>] [-DPLAYER_ARGS=<arg>[|<arg>...]] [-DPLAYER_ENV=<name=value>[|...]]
#         -P PlayerStartupTest.cmake
# Without DESCRIPTION the data folder is left empty (no "mainData"). With
# HOME_IS_FILE the home folder given to the player is a regular file. With
# EXPECT_FRAMES the run captures its frames and must write that many PNG files.
# PLAYER_ARGS end the player's command line, so they win over the options
# above ("<DATA>" stands for the data folder). PLAYER_ENV is set for the
# player alone.

file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")
if(DESCRIPTION)
  # Several descriptions of one build are separated by "|".
  string(REPLACE "|" ";" descriptions "${DESCRIPTION}")
  execute_process(COMMAND "${DATABUILD}" --out "${DATA}" ${descriptions} RESULT_VARIABLE built OUTPUT_VARIABLE log
                  ERROR_VARIABLE log)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "kelto-databuild failed (${built}):\n${log}")
  endif()
endif()
if(HOME_IS_FILE)
  file(WRITE "${DATA}/home" "")
endif()
string(REPLACE "|" ";" playerArgs "${PLAYER_ARGS}")
string(REPLACE "<DATA>" "${DATA}" playerArgs "${playerArgs}")
set(playerEnv "")
if(PLAYER_ENV)
  string(REPLACE "|" ";" playerEnv "${PLAYER_ENV}")
  set(playerEnv ${CMAKE_COMMAND} -E env ${playerEnv})
endif()
execute_process(COMMAND ${playerEnv} "${PLAYER}" --headless --frames 3 --data "${DATA}" --home "${DATA}/home" --capture "${DATA}/frames"
                        ${playerArgs}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL EXPECT_EXIT)
  message(FATAL_ERROR "kelto-player exited with ${result}, expected ${EXPECT_EXIT}:\n${output}")
endif()
string(REPLACE "|" ";" fragments "${EXPECT_OUTPUT}")
set(rest "${output}")
foreach(fragment IN LISTS fragments)
  string(FIND "${rest}" "${fragment}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "kelto-player did not print \"${fragment}\" (after the fragments before it):\n${output}")
  endif()
  string(LENGTH "${fragment}" length)
  math(EXPR next "${found} + ${length}")
  string(SUBSTRING "${rest}" ${next} -1 rest)
endforeach()
if(REJECT_OUTPUT)
  string(REPLACE "|" ";" rejected "${REJECT_OUTPUT}")
  foreach(fragment IN LISTS rejected)
    string(FIND "${output}" "${fragment}" found)
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "kelto-player printed \"${fragment}\":\n${output}")
    endif()
  endforeach()
endif()
if(NOT "${EXPECT_FRAMES}" STREQUAL "")
  file(GLOB frames "${DATA}/frames/frame_*.png")
  list(LENGTH frames count)
  if(NOT count EQUAL EXPECT_FRAMES)
    message(FATAL_ERROR "kelto-player wrote ${count} PNG frames, expected ${EXPECT_FRAMES}:\n${output}")
  endif()
endif()
