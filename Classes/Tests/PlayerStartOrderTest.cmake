# Runs kelto-player for 3 frames on one data folder three times: as it
# starts by itself, with the display prepared before the engine starts, and
# with the engine started before the display is prepared (KELTO_STARTUP_ORDER).
# The three runs must end alike: status 0, the same output (addresses aside)
# and the same frames, byte for byte.
#   cmake -DPLAYER=... -DDATABUILD=... -DDATA=<folder> -DDESCRIPTION=<json>[|<json>...]
#         -P PlayerStartOrderTest.cmake

include(${CMAKE_CURRENT_LIST_DIR}/PlayerTestData.cmake)
file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}/Data")
kelto_build_player_test_data("${DATA}/Data" "${DESCRIPTION}")

set(orders free display-first engine-first)
foreach(order IN LISTS orders)
  if(order STREQUAL "free")
    set(environment --unset=KELTO_STARTUP_ORDER)
  else()
    set(environment KELTO_STARTUP_ORDER=${order})
  endif()
  # Each run starts from an empty home: nothing one run keeps reaches the next.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} "${PLAYER}" --headless --frames 3
                          --data "${DATA}/Data" --home "${DATA}/home-${order}" --capture "${DATA}/frames-${order}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "kelto-player (${order}) exited with ${result}:\n${output}")
  endif()
  string(REGEX REPLACE "0x[0-9a-fA-F]+" "0x?" output "${output}")
  set(output_${order} "${output}")
  file(GLOB frames RELATIVE "${DATA}/frames-${order}" "${DATA}/frames-${order}/*.png")
  list(SORT frames)
  set(frames_${order} "${frames}")
endforeach()

if(NOT frames_free)
  message(FATAL_ERROR "kelto-player wrote no frames:\n${output_free}")
endif()
foreach(order IN ITEMS display-first engine-first)
  if(NOT output_${order} STREQUAL output_free)
    message(FATAL_ERROR "kelto-player printed otherwise with ${order}:\n${output_${order}}\n-- than by itself:\n${output_free}")
  endif()
  if(NOT frames_${order} STREQUAL frames_free)
    message(FATAL_ERROR "kelto-player wrote the frames \"${frames_${order}}\" with ${order}, \"${frames_free}\" by itself")
  endif()
  foreach(frame IN LISTS frames_free)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${DATA}/frames-free/${frame}" "${DATA}/frames-${order}/${frame}"
                    RESULT_VARIABLE different)
    if(different)
      message(FATAL_ERROR "${frame} differs with ${order} from the run by itself")
    endif()
  endforeach()
endforeach()
