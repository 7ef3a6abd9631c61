# The user-interface texts of every library and of the IDE go into one catalogue per language,
# translations/zenquil_<lang>.ts. `cmake --build <dir> --target update_translations` refreshes
# the .ts files from the sources; the .qm files are built with the IDE, into the same place
# relative to bin/ as they are installed, so the IDE finds them in the build tree too.
set(ZENQUIL_TRANSLATIONS_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/zenquil/translations)
set(ZENQUIL_TRANSLATIONS_BUILD_DIR ${CMAKE_BINARY_DIR}/${ZENQUIL_TRANSLATIONS_INSTALL_DIR})
set(ZENQUIL_TS_FILES ${CMAKE_SOURCE_DIR}/translations/zenquil_de.ts)

# The tests load the catalogues the IDE would.
function(zq_tests_use_catalogues lrelease_target)
    foreach(test_program tst_window tst_ide)
        if(TARGET ${test_program})
            add_dependencies(${test_program} ${lrelease_target})
            target_compile_definitions(${test_program} PRIVATE
                ZENQUIL_TRANSLATIONS_DIR="${ZENQUIL_TRANSLATIONS_BUILD_DIR}"
                ZENQUIL_TS_FILE="${ZENQUIL_TS_FILES}")
        endif()
    endforeach()
endfunction()

if(ZENQUIL_QT_MAJOR EQUAL 5)
    # The Qt 5 tree only compiles the catalogues; the Qt 6 tree keeps them up to date. The Kate
    # plugin's package keeps them in a folder of its own, so it installs beside zenquil's.
    set(ZENQUIL_TRANSLATIONS_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/zenquil-kate/translations)
    set(ZENQUIL_TRANSLATIONS_BUILD_DIR ${CMAKE_BINARY_DIR}/${ZENQUIL_TRANSLATIONS_INSTALL_DIR})
    find_package(Qt5LinguistTools 5.15 REQUIRED)
    set_source_files_properties(${ZENQUIL_TS_FILES} PROPERTIES
        OUTPUT_LOCATION ${ZENQUIL_TRANSLATIONS_BUILD_DIR})
    qt5_add_translation(ZENQUIL_QM_FILES ${ZENQUIL_TS_FILES} OPTIONS -silent)
    add_custom_target(zenquil_lrelease ALL DEPENDS ${ZENQUIL_QM_FILES})
    install(FILES ${ZENQUIL_QM_FILES} DESTINATION ${ZENQUIL_TRANSLATIONS_INSTALL_DIR})
    zq_tests_use_catalogues(zenquil_lrelease)
    return()
endif()
find_package(Qt6 6.4 REQUIRED COMPONENTS LinguistTools)

# Qt 6.4's lupdate target reads one target's sources; the others' are handed over by hand.
set(translated_sources)
foreach(target vcl vclweb host hostidecore hostide zenquilcore zenquilmnu Zenquil)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(cpp|h|ui)$")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE)
        list(APPEND translated_sources ${source})
    endforeach()
endforeach()
# Forms compiled by AUTOUIC are not always listed among a target's sources.
file(GLOB forms CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/window/*.ui ${CMAKE_SOURCE_DIR}/dialogs/*.ui)
list(APPEND translated_sources ${forms})
list(REMOVE_DUPLICATES translated_sources)
list(SORT translated_sources)

set_source_files_properties(${ZENQUIL_TS_FILES} PROPERTIES
    OUTPUT_LOCATION ${ZENQUIL_TRANSLATIONS_BUILD_DIR})
qt_add_translations(hostide
    TS_FILES ${ZENQUIL_TS_FILES}
    SOURCES ${translated_sources}
    INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}/vcl ${CMAKE_SOURCE_DIR}/host ${CMAKE_SOURCE_DIR}/ide
                        ${CMAKE_SOURCE_DIR}/window ${CMAKE_SOURCE_DIR}/dialogs
                        ${CMAKE_SOURCE_DIR}/package
    # Line numbers would change the catalogue with every edit of a source.
    LUPDATE_OPTIONS -locations none
    LRELEASE_OPTIONS -silent
    QM_FILES_OUTPUT_VARIABLE ZENQUIL_QM_FILES)
install(FILES ${ZENQUIL_QM_FILES} DESTINATION ${ZENQUIL_TRANSLATIONS_INSTALL_DIR})

zq_tests_use_catalogues(hostide_lrelease)
