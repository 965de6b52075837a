# Included by the player test scripts: kelto_build_player_test_data(<folder>
# <descriptions>) builds a data folder with DATABUILD from descriptions
# ("|"-separated), or stops the script with the builder's output.
function(kelto_build_player_test_data folder descriptionText)
  string(REPLACE "|" ";" descriptions "${descriptionText}")
  execute_process(COMMAND "${DATABUILD}" --out "${folder}" ${descriptions} RESULT_VARIABLE built OUTPUT_VARIABLE log
                  ERROR_VARIABLE log)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "kelto-databuild failed (${built}):\n${log}")
  endif()
endfunction()
