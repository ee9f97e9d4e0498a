# quorlith_gzip(<file>) writes <file>.gz beside <file> at configure time, as Debian compresses
# manual pages and changelogs: gzip -9n, the best compression, with no name or time stamp, so
# the same file gives the same bytes. A configure_file'd <file> brings CMake back here when its
# source changes.
find_program(QUORLITH_GZIP gzip REQUIRED)
function(quorlith_gzip file)
  execute_process(COMMAND ${QUORLITH_GZIP} -9nc ${file} OUTPUT_FILE ${file}.gz
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${file} failed: ${result}")
  endif()
endfunction()
