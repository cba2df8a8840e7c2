# The alarm, input, inner signal, output and PID groups and the two pickers:
# their rules and tables without widgets (zq_paramgroups2_logic).
add_library(zq_paramgroups2_logic STATIC
  ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_AlarmCodeLogic.h ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_AlarmCodeLogic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_GInputLogic.h ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_GInputLogic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_INPLogic.h ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_INPLogic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_GISLogic.h
  ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_GOutputLogic.h ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_GOutputLogic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_GPIDLogic.h ${CMAKE_CURRENT_LIST_DIR}/frmZQ540_GPIDLogic.cpp)
target_include_directories(zq_paramgroups2_logic PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zq_paramgroups2_logic PUBLIC zq_common)
set_target_properties(zq_paramgroups2_logic PROPERTIES AUTOMOC OFF)
