# A native button through the whole player: kelto-databuild makes the data
# folder (default resources and a scene with one GUIButtonProbe), kelto-player
# runs it headless with a scripted touch pressed and released on the button,
# and the run must click it exactly once while its captured frames show the
# button normal, then active (pressed), then normal again, pixel for pixel
# as the golden images (Mesa llvmpipe).
#   cmake -DPLAYER=... -DDATABUILD=... -DSOURCE=<this folder> -DWORK=<folder> -P GUIButtonPlayerTest.cmake
# Without a GL context (EGL) the run is skipped (the test's skip expression),
# unless the environment has CI=true.

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${DATABUILD}" --out "${WORK}/data" "${SOURCE}/../../../Content/Builtin/DefaultResources.json"
                        "${SOURCE}/Data/GUIButton.json"
                RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "kelto-databuild failed (${built}):\n${log}")
endif()
execute_process(COMMAND "${PLAYER}" --headless --frames 8 --data "${WORK}/data" --home "${WORK}/home"
                        --capture "${WORK}/frames" --input-script "${SOURCE}/Data/GUIButton.jsonl"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  string(FIND "${output}" "EGL" eglFailure)
  if(NOT eglFailure EQUAL -1 AND NOT "$ENV{CI}" STREQUAL "true")
    message("no GL context: skipped\n${output}")
    file(WRITE "${WORK}/skipped" "")
    return()
  endif()
  message(FATAL_ERROR "kelto-player exited with ${result}:\n${output}")
endif()
string(REGEX MATCHALL "Button: clicked" clicks "${output}")
list(LENGTH clicks clickCount)
string(FIND "${output}" "Button: pressed" pressedAt)
string(FIND "${output}" "Button: clicked" clickedAt)
if(NOT clickCount EQUAL 1 OR pressedAt EQUAL -1 OR clickedAt LESS pressedAt)
  message(FATAL_ERROR "expected one press, then exactly one click (${clickCount} clicks):\n${output}")
endif()
# frame 2: before the touch; frames 3-5: held on the button; frame 7: released.
# The files are compared byte for byte, so the goldens are written by the
# capture's own encoder: new encoder settings mean new golden files (the
# same pixels).
foreach(pair "000002;GUIButtonNormal" "000004;GUIButtonActive" "000007;GUIButtonNormal")
  list(GET pair 0 frame)
  list(GET pair 1 golden)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/frames/frame_${frame}.png"
                          "${SOURCE}/Golden/${golden}.png" RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "frame ${frame} differs from ${golden}.png (see ${WORK}/frames)")
  endif()
endforeach()
