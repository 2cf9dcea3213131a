# Fails when a tracked C++ file differs from what clang-format makes of it.
execute_process(COMMAND ${GIT} ls-files *.cpp *.h *.hpp *.cc
    WORKING_DIRECTORY ${ROOT} OUTPUT_VARIABLE files OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE "\n" ";" files "${files}")
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
    WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE rc ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "clang-format: these files need formatting:\n${out}")
endif()
