# Install layout (GNUInstallDirs; <libdir> is lib, or lib/<multiarch> when configured for /usr):
#   bin/hostide                                  RUNPATH $ORIGIN/../<libdir>/zenquil
#   <libdir>/zenquil/libvcl.so.1, libhost.so.1   the layer and the host services, private to
#                                                Zenquil (their names are too generic for the
#                                                shared library folder)
#   <libdir>/zenquil/libvclweb.so                the web engine, loaded by libvcl from beside it
#   <libdir>/zenquil/libvclnet.so                Qt's network library, likewise
#   <libdir>/zenquil/packages/libZenquil.so      every *.so here is loaded by the IDE at start
#   <libdir>/zenquil/packages/libZenquilWindow.so.1  the search window, loaded by the package
#                                                from beside itself at the window's first use
#   share/zenquil/translations/zenquil_<lang>.qm
#   share/zenquil/presets/*.xml                  the preset engines, found relative to bin/
#   share/applications/zenquil-hostide.desktop, share/icons/hicolor/scalable/apps/zenquil.svg
# The IDE finds the package folder and the translations relative to its own folder, so the tree
# works under any prefix; the Debian package (cpack in the build folder) installs it under /usr.
if(ZENQUIL_QT_MAJOR EQUAL 5)
    include(${CMAKE_CURRENT_LIST_DIR}/KateInstall.cmake)
    return()
endif()
set(ZENQUIL_PRIVATE_LIB_DIR ${CMAKE_INSTALL_LIBDIR}/zenquil)
set(ZENQUIL_PACKAGE_INSTALL_DIR ${ZENQUIL_PRIVATE_LIB_DIR}/packages)
include(${CMAKE_CURRENT_LIST_DIR}/Translations.cmake)

# The IDE finds its packages and translations relative to its own folder, so an installed tree
# works under any prefix (and DESTDIR); the build tree has the translations at the same place.
file(RELATIVE_PATH hostide_package_dir ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${ZENQUIL_PACKAGE_INSTALL_DIR})
file(RELATIVE_PATH hostide_translations_dir ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${ZENQUIL_TRANSLATIONS_INSTALL_DIR})
target_compile_definitions(hostidecore PRIVATE HOSTIDE_PACKAGE_DIR="${hostide_package_dir}"
                                               HOSTIDE_TRANSLATIONS_DIR="${hostide_translations_dir}")

install(TARGETS vcl host LIBRARY DESTINATION ${ZENQUIL_PRIVATE_LIB_DIR} NAMELINK_SKIP)
install(TARGETS vclweb vclnet LIBRARY DESTINATION ${ZENQUIL_PRIVATE_LIB_DIR})
install(TARGETS Zenquil ZenquilWindow LIBRARY DESTINATION ${ZENQUIL_PACKAGE_INSTALL_DIR})
install(TARGETS hostide RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
include(${CMAKE_CURRENT_LIST_DIR}/RunPath.cmake)
zenquil_install_run_path(hostide ${CMAKE_INSTALL_BINDIR} "$ORIGIN/../${ZENQUIL_PRIVATE_LIB_DIR}")
foreach(target host vclweb vclnet)
    zenquil_install_run_path(${target} ${ZENQUIL_PRIVATE_LIB_DIR} "$ORIGIN")
endforeach()
zenquil_install_run_path(Zenquil ${ZENQUIL_PACKAGE_INSTALL_DIR} "$ORIGIN/..")
# The window library finds the package beside itself, the layer and the host services where the
# package does.
zenquil_install_run_path(ZenquilWindow ${ZENQUIL_PACKAGE_INSTALL_DIR} "$ORIGIN:$ORIGIN/..")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/presets/ DESTINATION ${ZENQUIL_PRESETS_INSTALL_DIR}
        FILES_MATCHING PATTERN "*.xml")
install(FILES ${CMAKE_SOURCE_DIR}/data/zenquil-hostide.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/zenquil.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zenquil)
set(CPACK_PACKAGE_VENDOR "Quarvel")
set(CPACK_PACKAGE_CONTACT "Zenquil developers <zenquil@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Web Search tool window add-in and the small IDE it runs in")
set(CPACK_PACKAGE_DESCRIPTION "Zenquil is an IDE add-in: a dockable Web Search tool window \
that turns a query into a search-engine URL and shows the page in an embedded browser or in the \
system's browser. The package holds the small IDE it runs in (hostide), which finds the add-in \
by itself.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Depends line comes from dpkg-shlibdeps. It resolves the $ORIGIN run paths inside the
# staged package, so libvcl and libhost count as the package's own libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own German texts (buttons of message boxes, the edit menu) and the opener of the links
# and of results in the system's browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
