# Pattern files and the logic of the segment and copy/delete dialogs.
add_library(zq_patternlogic STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PatternFiles.h ${CMAKE_CURRENT_LIST_DIR}/PatternFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_PTN_SEGLogic.h ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_PTN_SEGLogic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_PTN_MLogic.h ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_PTN_MLogic.cpp)
target_include_directories(zq_patternlogic PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zq_patternlogic PUBLIC zq_gridfile zq_common)
