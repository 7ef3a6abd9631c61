# Installs the build into PREFIX and runs the installed hostide there (see CMakeLists.txt).
cmake_minimum_required(VERSION 3.25)

function(fail)
    string(JOIN "" text ${ARGN})
    message(FATAL_ERROR "${text}")
endfunction()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
    fail("cmake --install failed:\n${out}")
endif()

# Installed binaries look for their libraries beside themselves and in the system only.
include(${CMAKE_CURRENT_LIST_DIR}/RunPaths.cmake)
check_run_paths(${PREFIX})

set(hostide ${PREFIX}/${BINDIR}/hostide)
set(package ${PREFIX}/${PACKAGE_DIR}/libZenquil.so)
set(catalogue ${PREFIX}/${TRANSLATIONS_DIR}/zenquil_de.qm)
# The package loads its window's library from beside itself when the window is first made.
set(window_library ${PREFIX}/${PACKAGE_DIR}/${WINDOW_LIBRARY})
foreach(file ${hostide} ${package} ${window_library} ${catalogue} ${PREFIX}/${PACKAGE_DIR}/../libvclnet.so
             ${PREFIX}/${DATADIR}/applications/zenquil-hostide.desktop
             ${PREFIX}/${DATADIR}/icons/hicolor/scalable/apps/zenquil.svg
             ${PREFIX}/${DATADIR}/zenquil/presets/duckduckgo.xml)
    if(NOT EXISTS ${file})
        fail("not installed: ${file}")
    endif()
endforeach()

if(DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND ${DESKTOP_FILE_VALIDATE}
                            ${PREFIX}/${DATADIR}/applications/zenquil-hostide.desktop
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0 OR NOT out STREQUAL "")
        fail("desktop-file-validate:\n${out}")
    endif()
endif()

# Chromium's sandbox cannot run as root.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(sandbox)
if(uid STREQUAL "0")
    set(sandbox QTWEBENGINE_DISABLE_SANDBOX=1)
endif()

# Runs the installed IDE with a config directory of its own and nothing of the build tree on
# the loader's path; leaves its output in `out`.
function(run_ide name)
    cmake_parse_arguments(arg "" "" "ENV;ARGS" ${ARGN})
    set(config ${PREFIX}/config-${name})
    file(REMOVE_RECURSE ${config})
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH --unset=LC_ALL
                --unset=LC_MESSAGES --unset=LANGUAGE --unset=VCL_WEBENGINE_LIBRARY LANG=C.UTF-8
                QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=${config} ${arg_ENV}
                ${hostide} --trace --no-gui-errors ${arg_ARGS}
        RESULT_VARIABLE result OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr TIMEOUT 60)
    set(out "${stdout}\n${stderr}")
    if(NOT result EQUAL 0)
        fail("${name}: hostide ended with ${result}:\n${out}")
    endif()
    set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect name text)
    string(FIND "${out}" "${text}" at)
    if(at EQUAL -1)
        fail("${name}: no \"${text}\" in\n${out}")
    endif()
endfunction()
function(refuse name text)
    string(FIND "${out}" "${text}" at)
    if(NOT at EQUAL -1)
        fail("${name}: \"${text}\" in\n${out}")
    endif()
endfunction()

# The package from its installed place and its menu item, with the real web engine: the
# window gets its browser area only when libvcl finds libvclweb beside itself.
run_ide(english ENV ${sandbox} ARGS --run-menu "&Web search..." --run-menu "E&xit")
expect(english "trace: package loaded ${package} \"Quarvel Zenquil\"")
expect(english "trace: execute Quarvel.WebSearch")
expect(english "size 205x370")
refuse(english "cannot be opened")
expect(english "trace: exit 0")
refuse(english "trace: translation")

# The installed German catalogue and the German menu item.
run_ide(german ENV VCL_DISABLE_WEBENGINE=1
        ARGS --lang de --run-menu "&Websuche..." --run-menu "&Beenden")
expect(german "trace: translation ${catalogue}")
expect(german "trace: package loaded ${package}")
expect(german "trace: execute Quarvel.WebSearch")
expect(german "trace: exit 0")

# Switched off in the settings list: not loaded.
file(WRITE ${PREFIX}/off.ini "[Packages]\n${package}=0\n")
run_ide(off ENV VCL_DISABLE_WEBENGINE=1
        ARGS --settings ${PREFIX}/off.ini --desktop ${PREFIX}/off.dsk --run-menu "&Web search..."
        --run-menu "E&xit")
refuse(off "package loaded")
expect(off "There is no menu item \"&Web search...\"")

# A build of the package given on the command line takes the installed copy's place.
run_ide(override ENV VCL_DISABLE_WEBENGINE=1
        ARGS --package ${BUILT_PACKAGE} --run-menu "&Web search..." --run-menu "E&xit")
expect(override "trace: package loaded ${BUILT_PACKAGE}")
expect(override "trace: package skipped ${package} (loaded from ${BUILT_PACKAGE})")
refuse(override "already")
expect(override "trace: execute Quarvel.WebSearch")
