# The viewer's settings dialogs, the writers of its settings files and the
# display flags: a library of their own, opened by the main window's handlers.
add_library(zq_viewer_settings STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PlottaSettingsWriters.h ${CMAKE_CURRENT_LIST_DIR}/PlottaSettingsWriters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlottaDisplayFlags.h ${CMAKE_CURRENT_LIST_DIR}/PlottaDisplayFlags.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlottaDialogParts.h ${CMAKE_CURRENT_LIST_DIR}/PlottaDialogParts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmPL_YScale.h ${CMAKE_CURRENT_LIST_DIR}/frmPL_YScale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmPL_YResolve.h ${CMAKE_CURRENT_LIST_DIR}/frmPL_YResolve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmPL_XAngle.h ${CMAKE_CURRENT_LIST_DIR}/frmPL_XAngle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmPL_GHeader.h ${CMAKE_CURRENT_LIST_DIR}/frmPL_GHeader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmPL_DispEnable.h ${CMAKE_CURRENT_LIST_DIR}/frmPL_DispEnable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmPL_LineColor.h ${CMAKE_CURRENT_LIST_DIR}/frmPL_LineColor.cpp)
target_include_directories(zq_viewer_settings PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zq_viewer_settings
  PUBLIC zq_viewer_core zq_common zq_celltable zq_gridfile zq_gridview zq_chart zq_dialogs Qt6::Widgets)
