# Runs kelto-player for 3 frames on a data folder built by kelto-databuild and
# checks its exit code and its output, which must hold every fragment of
# EXPECT_OUTPUT in that order (fragments separated by "|") and none of
# REJECT_OUTPUT.
#   cmake -DPLAYER=... -DDATABUILD=... -DDATA=<folder> [-DDESCRIPTION=<json>[|<json>...]]
#         -DEXPECT_EXIT=<code> -DEXPECT_OUTPUT=<text> [-DREJECT_OUTPUT=<text>] [-DHOME_IS_FILE=ON]
#         [-DEXPECT_FRAMES=<count>] [-DEXPECT_FILES=<name>[|<name>...]] [-DPLAYER_ARGS=<arg>[|<arg>...]]
#         [-DPLAYER_ENV=<name=value>[|...]]
#         -P PlayerStartupTest.cmake
# Without DESCRIPTION the data folder is left empty (no "mainData"). With
# HOME_IS_FILE the home folder given to the player is a regular file. With
# EXPECT_FRAMES the run captures its frames and must write that many PNG files;
# with EXPECT_FILES the capture folder must hold exactly those files, none empty.
# PLAYER_ARGS end the player's command line, so they win over the options
# above ("<DATA>" stands for the data folder). REJECT_LINES is a regular
# expression no line of the data build's log or of the player's output may
# match, unless it also matches ALLOW_LINES. PLAYER_ENV is set for the
# player alone.

include(${CMAKE_CURRENT_LIST_DIR}/PlayerTestData.cmake)
file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")
if(DESCRIPTION)
  kelto_build_player_test_data("${DATA}" "${DESCRIPTION}")
endif()
# The lines of text that match REJECT_LINES and not ALLOW_LINES, one per line.
function(kelto_rejected_lines text result)
  set(found "")
  if(REJECT_LINES)
    string(REPLACE ";" "\\;" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    foreach(line IN LISTS lines)
      if(line MATCHES "${REJECT_LINES}" AND NOT (ALLOW_LINES AND line MATCHES "${ALLOW_LINES}"))
        string(APPEND found "  ${line}\n")
      endif()
    endforeach()
  endif()
  set(${result} "${found}" PARENT_SCOPE)
endfunction()
if(DESCRIPTION)
  kelto_rejected_lines("${log}" rejectedBuildLines)
  if(rejectedBuildLines)
    message(FATAL_ERROR "kelto-databuild logged:\n${rejectedBuildLines}")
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
kelto_rejected_lines("${output}" rejectedLines)
if(rejectedLines)
  message(FATAL_ERROR "kelto-player printed:\n${rejectedLines}")
endif()
if(NOT "${EXPECT_FRAMES}" STREQUAL "")
  file(GLOB frames "${DATA}/frames/frame_*.png")
  list(LENGTH frames count)
  if(NOT count EQUAL EXPECT_FRAMES)
    message(FATAL_ERROR "kelto-player wrote ${count} PNG frames, expected ${EXPECT_FRAMES}:\n${output}")
  endif()
endif()
if(NOT "${EXPECT_FILES}" STREQUAL "")
  string(REPLACE "|" ";" expectedFiles "${EXPECT_FILES}")
  list(SORT expectedFiles)
  file(GLOB written RELATIVE "${DATA}/frames" "${DATA}/frames/*")
  list(SORT written)
  if(NOT "${written}" STREQUAL "${expectedFiles}")
    message(FATAL_ERROR "kelto-player wrote the files \"${written}\" into its capture folder, expected \"${expectedFiles}\":\n${output}")
  endif()
  foreach(name IN LISTS written)
    file(SIZE "${DATA}/frames/${name}" size)
    if(size EQUAL 0)
      message(FATAL_ERROR "kelto-player wrote an empty ${name}:\n${output}")
    endif()
  endforeach()
endif()
