# Runs tvscript on scripts that the step budget stops and checks that the stop
# is reported; a run that ends on the last step the budget allows is not.
foreach(text "while (1) {}" "decl i = 0; while (1) i++; return 5;"
             "decl j = 0; j; j; decl i = 0; while (i < 11109) i++; return i;")
  execute_process(COMMAND ${TOOL} -s "${text}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 3)
    message(FATAL_ERROR "'${text}': expected status 3, got ${status} ('${out}', '${err}')")
  endif()
  if(NOT out STREQUAL "0\n")
    message(FATAL_ERROR "'${text}': expected the result 0, got '${out}'")
  endif()
  if(NOT err MATCHES "stopped by the step budget")
    message(FATAL_ERROR "'${text}': expected the step budget on standard error, got '${err}'")
  endif()
endforeach()
# 99999 instructions: the return is the last one the budget allows.
execute_process(COMMAND ${TOOL} -s "decl j = 0; j; decl i = 0; while (i < 11109) i++; return i;"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "11109\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "expected 11109 with status 0, got ${status}: '${out}', '${err}'")
endif()
