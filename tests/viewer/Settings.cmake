# Tests of the viewer's settings dialogs and exports.
include(${CMAKE_CURRENT_LIST_DIR}/Exports.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SettingsDialogs.cmake)
