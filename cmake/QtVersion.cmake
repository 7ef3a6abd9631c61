# ZENQUIL_QT_MAJOR chooses the Qt the tree is built against: 6 builds everything (hostide, the
# add-in, the benchmarks); 5 builds the layer, the host services, the add-in and the Kate plugin
# against Qt 5.15 and KDE Frameworks 5, which is what Debian's Kate runs on. The sources are the
# same; CMake names Qt's targets without the version (Qt::Widgets) so both trees read alike.
set(ZENQUIL_QT_MAJOR 6 CACHE STRING "Qt major version to build against (5 or 6)")
set_property(CACHE ZENQUIL_QT_MAJOR PROPERTY STRINGS 5 6)

if(ZENQUIL_QT_MAJOR EQUAL 6)
    set(ZENQUIL_QT_MINIMUM 6.4)
elseif(ZENQUIL_QT_MAJOR EQUAL 5)
    set(ZENQUIL_QT_MINIMUM 5.15)
else()
    message(FATAL_ERROR "ZENQUIL_QT_MAJOR must be 5 or 6, not '${ZENQUIL_QT_MAJOR}'")
endif()
set(ZENQUIL_QT Qt${ZENQUIL_QT_MAJOR})

find_package(${ZENQUIL_QT} ${ZENQUIL_QT_MINIMUM} REQUIRED COMPONENTS Core Gui Widgets Network Test)
find_package(${ZENQUIL_QT} ${ZENQUIL_QT_MINIMUM} COMPONENTS WebEngineWidgets)
