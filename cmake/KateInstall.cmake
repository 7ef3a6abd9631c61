include(${CMAKE_CURRENT_LIST_DIR}/Translations.cmake)
