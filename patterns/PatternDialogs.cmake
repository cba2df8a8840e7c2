# Pattern files and the logic of the segment and copy/delete dialogs.
add_library(zq_patterndialoglogic STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PatternFiles.h ${CMAKE_CURRENT_LIST_DIR}/PatternFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_PTN_SEGLogic.h ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_PTN_SEGLogic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_PTN_MLogic.h ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_PTN_MLogic.cpp)
target_include_directories(zq_patterndialoglogic PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zq_patterndialoglogic PUBLIC zq_patternlogic zq_gridfile zq_common)

# The segment data dialog and the pattern copy and delete dialog.
add_library(zq_patterndialogs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PatternEditorAccess.h
  ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_PTN_SEG.h ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_PTN_SEG.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_PTN_M.h ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_PTN_M.cpp)
target_include_directories(zq_patterndialogs PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zq_patterndialogs PUBLIC zq_patterndialoglogic zq_patternchart zq_link zq_panellogic zq_dialogparts zq_gridview zq_chart zq_dialogs zq_clock Qt6::Widgets)

# The dialogs wired to the editor's single instance and to the main menu.
add_library(zq_patternwiring STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PatternDialogWiring.h ${CMAKE_CURRENT_LIST_DIR}/PatternDialogWiring.cpp)
target_link_libraries(zq_patternwiring PUBLIC zq_patterndialogs zq_patterns)
