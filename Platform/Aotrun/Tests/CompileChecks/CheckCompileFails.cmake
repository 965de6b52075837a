# Compiles SOURCE with -DKELTO_CASE_<CASE> and succeeds when the compiler
# refuses it with a message matching EXPECT (or, for CASE "None", when it
# compiles). Run by ctest: cmake -DCOMPILER=... -DSOURCE=... -DINCLUDE=...
# -DCASE=... -DEXPECT=... -P CheckCompileFails.cmake
set(defines)
if(NOT CASE STREQUAL "None")
  set(defines -DKELTO_CASE_${CASE})
endif()
execute_process(
  COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${INCLUDE} ${defines} ${SOURCE}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(CASE STREQUAL "None")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the checks' common code does not compile:\n${output}")
  endif()
  return()
endif()
if(result EQUAL 0)
  message(FATAL_ERROR "case ${CASE} compiled, but the convention must refuse it")
endif()
if(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "case ${CASE} failed for another reason than \"${EXPECT}\":\n${output}")
endif()
