# Copies the shipped program files from FROM to TO, all but the settings file DW98.ini, which
# holds the user's own settings once the program has run (the build merges it with dwini).
file(GLOB_RECURSE files RELATIVE ${FROM} ${FROM}/*)
foreach(f IN LISTS files)
    if(NOT f STREQUAL "DW98.ini")
        get_filename_component(dir ${TO}/${f} DIRECTORY)
        file(COPY ${FROM}/${f} DESTINATION ${dir})
    endif()
endforeach()
