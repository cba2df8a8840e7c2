# The alarm, input, inner signal, output and PID groups and the two pickers.
# Their tables, rules and descs join zq_paramlogic (no widgets); the windows
# join zq_parameters.
set(_g2 ${CMAKE_CURRENT_LIST_DIR})
target_sources(zq_paramlogic PRIVATE
  ${_g2}/frmZQ540_AlarmCodeLogic.h ${_g2}/frmZQ540_AlarmCodeLogic.cpp
  ${_g2}/frmZQ540_GInputLogic.h ${_g2}/frmZQ540_GInputLogic.cpp
  ${_g2}/frmZQ540_INPLogic.h ${_g2}/frmZQ540_INPLogic.cpp
  ${_g2}/frmZQ540_GISLogic.h
  ${_g2}/frmZQ540_GOutputLogic.h ${_g2}/frmZQ540_GOutputLogic.cpp
  ${_g2}/frmZQ540_GPIDLogic.h ${_g2}/frmZQ540_GPIDLogic.cpp
  ${_g2}/GroupTables2.h ${_g2}/GroupTables2.cpp)
target_sources(zq_parameters PRIVATE
  ${_g2}/GroupWindows2.h ${_g2}/GroupWindows2.cpp
  ${_g2}/PickerParts.h ${_g2}/PickerParts.cpp
  ${_g2}/frmZQ540_AlarmCode.h ${_g2}/frmZQ540_AlarmCode.cpp
  ${_g2}/frmZQ540_INP.h ${_g2}/frmZQ540_INP.cpp
  ${_g2}/frmZQ540_GAlarm.h ${_g2}/frmZQ540_GAlarm.cpp
  ${_g2}/frmZQ540_GInput.h ${_g2}/frmZQ540_GInput.cpp
  ${_g2}/frmZQ540_GIS.h ${_g2}/frmZQ540_GIS.cpp
  ${_g2}/frmZQ540_GOutput.h ${_g2}/frmZQ540_GOutput.cpp
  ${_g2}/frmZQ540_GPID.h ${_g2}/frmZQ540_GPID.cpp)
