# Run paths of the binaries that are installed, in the build tree and once installed.
#
# CMake's own way of giving a binary one run path in the build tree and another once installed
# pads the build tree's with empty entries, and always ends it with one, to make room for
# writing the other in its place at install. The loader takes an empty entry for the current
# directory: a program started from the build tree (a test, a benchmark, a developer's hostide)
# would look for its libraries in whatever directory it was started from first, and load one
# planted there. So the build tree's run path is written by the linker as it is, without empty
# entries, repeated until it is as long as the installed one, and the installed one is written
# in its place once the binary is installed. The loader looks in a repeated folder only once.
#
# zenquil_install_run_path(<target> <destination> <run path once installed>)
#   after install(TARGETS <target> ... DESTINATION <destination>). The build tree's run path is
#   the folder of the libraries relative to the target's own folder.
function(zenquil_install_run_path target destination installed)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
    else()
        get_target_property(folder ${target} LIBRARY_OUTPUT_DIRECTORY)
    endif()
    file(RELATIVE_PATH to_libraries ${folder} ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
    set(built "$ORIGIN")
    if(NOT to_libraries STREQUAL "")
        set(built "$ORIGIN/${to_libraries}")
    endif()
    if(built STREQUAL installed)
        # The same folders, the same run path.
        set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON
                                                   INSTALL_RPATH "${installed}")
        return()
    endif()
    string(LENGTH "${installed}" needed)
    set(padded "${built}")
    string(LENGTH "${padded}" length)
    while(length LESS needed)
        string(APPEND padded ":${built}")
        string(LENGTH "${padded}" length)
    endwhile()
    # A trailing slash, which no other string of the binary ends with, so that the linker cannot
    # have shared this string's end with another one that the rewrite would then change.
    string(APPEND padded "/")
    set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON
                                               INSTALL_RPATH "${padded}")
    # A binary left as it was by an earlier install already has the installed run path.
    set(file "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>")
    install(CODE "
        file(READ_ELF \"${file}\" RUNPATH zenquil_run_path)
        string(REPLACE \";\" \":\" zenquil_run_path \"\${zenquil_run_path}\")
        if(NOT zenquil_run_path STREQUAL \"${installed}\")
            file(RPATH_CHANGE FILE \"${file}\" OLD_RPATH \"${padded}\" NEW_RPATH \"${installed}\")
        endif()")
endfunction()
