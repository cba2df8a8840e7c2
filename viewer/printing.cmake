# Printing of the viewer: chart printing, the print margin dialog, the print
# preview and its settings (included from viewer/CMakeLists.txt).
add_library(zq_viewerprint STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ChartPrint.h ${CMAKE_CURRENT_LIST_DIR}/ChartPrint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmPL_PMargin.h ${CMAKE_CURRENT_LIST_DIR}/frmPL_PMargin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmPL_PrintPreviewLogic.h ${CMAKE_CURRENT_LIST_DIR}/frmPL_PrintPreviewLogic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmPL_PrintPreview.h ${CMAKE_CURRENT_LIST_DIR}/frmPL_PrintPreview.cpp)
target_include_directories(zq_viewerprint PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zq_viewerprint PUBLIC zq_gridprint zq_gridfile zq_chart zq_dialogs zq_common)
