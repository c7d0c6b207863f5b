# Runs a generator into OUT and compares every file it writes with the
# committed copy in EXPECTED.
#   GEN       the generator executable
#   GEN_ARGS  its arguments before OUT ("|"-separated; may be empty)
#   EXPECTED  the directory holding the committed files
#   OUT       a scratch directory
file(REMOVE_RECURSE ${OUT})
string(REPLACE "|" ";" args "${GEN_ARGS}")
execute_process(COMMAND ${GEN} ${args} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${GEN} failed: ${rc}")
endif()
file(GLOB written RELATIVE ${OUT} ${OUT}/*)
list(LENGTH written count)
if(count EQUAL 0)
  message(FATAL_ERROR "${GEN} wrote nothing")
endif()
foreach(f ${written})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${f} ${EXPECTED}/${f} RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "${EXPECTED}/${f} differs from what ${GEN} writes")
  endif()
endforeach()
