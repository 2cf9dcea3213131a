# Imports two files into a fresh registry and checks what a query prints.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{DW98_REGISTRY} ${WORK}/registry.reg)
file(WRITE ${WORK}/a.reg "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\AGNSYNC.OBJAGENDA\\InprocServer32]\n@=\"/opt/a.so\"\n")
file(WRITE ${WORK}/b.reg "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n\"Count\"=dword:0000002a\n")
execute_process(COMMAND ${DWREG} import ${WORK}/a.reg ${WORK}/b.reg RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "import failed: ${rc}")
endif()
# A second import of the same file changes nothing and keeps the other keys.
execute_process(COMMAND ${DWREG} import ${WORK}/a.reg RESULT_VARIABLE rc)
execute_process(COMMAND ${DWREG} query "HKEY_CLASSES_ROOT\\AGNSYNC.OBJAGENDA\\InprocServer32"
    OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT out STREQUAL "/opt/a.so")
    message(FATAL_ERROR "default value: '${out}' (${rc})")
endif()
execute_process(COMMAND ${DWREG} query "HKEY_LOCAL_MACHINE\\SOFTWARE\\Test" Count
    OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT out STREQUAL "42")
    message(FATAL_ERROR "dword: '${out}'")
endif()
execute_process(COMMAND ${DWREG} query "HKEY_LOCAL_MACHINE\\SOFTWARE\\Missing"
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 1)
    message(FATAL_ERROR "missing key gave ${rc}")
endif()
