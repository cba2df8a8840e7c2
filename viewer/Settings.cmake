# Settings dialogs and exports of the viewer.
target_sources(zq_viewer PRIVATE frmPL_MainSettings.cpp)
# The exports (text file, workbook, bitmap) with their File menu commands, and
# the settings dialogs with the writers of their files.
include(${CMAKE_CURRENT_SOURCE_DIR}/Exports.cmake)
include(${CMAKE_CURRENT_SOURCE_DIR}/SettingsDialogs.cmake)
target_link_libraries(zq_viewer PUBLIC zq_viewer_exports zq_viewer_settings)
