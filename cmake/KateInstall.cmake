# Install layout of the Qt 5 tree, the Kate plugin (the Debian package zenquil-kate):
#   <libdir>/qt5/plugins/ktexteditor/zenquilkate.so  where Debian's Kate finds its plugins;
#                                                    RUNPATH $ORIGIN/../../../zenquil-kate
#   <libdir>/zenquil-kate/libvcl.so.1, libhost.so.1  the layer and the host services built
#   <libdir>/zenquil-kate/libvclweb.so, libvclnet.so against Qt 5, private to the plugin (the
#                                                    Qt 6 ones of the zenquil package live in
#                                                    <libdir>/zenquil, so both install side
#                                                    by side)
#   share/zenquil-kate/translations/zenquil_<lang>.qm  the catalogues, as in the zenquil package
#   share/zenquil-kate/presets/*.xml                 the preset engines
include(${CMAKE_CURRENT_LIST_DIR}/Translations.cmake)

# Debian's Qt 5 looks for plugins below the multiarch library folder only, so that is <libdir>
# here whatever the prefix (GNUInstallDirs picks it only for /usr, and the package is built
# from a tree of any prefix).
set(kate_libdir ${CMAKE_INSTALL_LIBDIR})
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT kate_libdir MATCHES "${CMAKE_LIBRARY_ARCHITECTURE}$")
    set(kate_libdir ${kate_libdir}/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
set(ZENQUIL_KATE_LIB_DIR ${kate_libdir}/zenquil-kate)
set(ZENQUIL_KATE_PLUGIN_DIR ${kate_libdir}/qt5/plugins/ktexteditor)
file(RELATIVE_PATH kate_plugin_to_libs ${CMAKE_INSTALL_PREFIX}/${ZENQUIL_KATE_PLUGIN_DIR}
     ${CMAKE_INSTALL_PREFIX}/${ZENQUIL_KATE_LIB_DIR})
install(TARGETS vcl host LIBRARY DESTINATION ${ZENQUIL_KATE_LIB_DIR} NAMELINK_SKIP)
install(TARGETS vclweb vclnet LIBRARY DESTINATION ${ZENQUIL_KATE_LIB_DIR})
install(TARGETS zenquilkate LIBRARY DESTINATION ${ZENQUIL_KATE_PLUGIN_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/RunPath.cmake)
zenquil_install_run_path(zenquilkate ${ZENQUIL_KATE_PLUGIN_DIR} "$ORIGIN/${kate_plugin_to_libs}")
foreach(target host vclweb vclnet)
    zenquil_install_run_path(${target} ${ZENQUIL_KATE_LIB_DIR} "$ORIGIN")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zenquil-kate)
set(CPACK_PACKAGE_VENDOR "Quarvel")
set(CPACK_PACKAGE_CONTACT "Zenquil developers <zenquil@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Web Search tool view for the Kate editor")
set(CPACK_PACKAGE_DESCRIPTION "Zenquil as a Kate plugin: a Web Search tool view that turns a \
query or the word at the cursor into a search-engine URL and shows the page in an embedded \
browser or in the system's browser. Enable it under Settings, Configure Kate, Plugins.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries' own dependencies come from dpkg-shlibdeps; Kate is what loads the plugin.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "kate")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The preset engines, where the plugin looks for them (relative to Kate's bin/).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/presets/ DESTINATION ${ZENQUIL_PRESETS_INSTALL_DIR}
        FILES_MATCHING PATTERN "*.xml")
include(CPack)
