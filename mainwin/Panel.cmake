# The single-meter panel (picSingle), embedded by the main window; its logic is
# in ui/PanelLogic.
add_library(zq_panel STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SingleMeterPanel.h ${CMAKE_CURRENT_LIST_DIR}/SingleMeterPanel.cpp)
target_include_directories(zq_panel PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zq_panel PUBLIC zq_panellogic zq_link zq_common zq_clock zq_celltable zq_chart zq_dialogs Qt6::Widgets)

# The pattern state pictures UpDown0.BMP..UpDown3.BMP, drawn at build time by
# a small generator into the program folder (bin/) and installed beside the
# program.
add_executable(zq_updown_pictures ${CMAKE_CURRENT_LIST_DIR}/pictures/MakeUpDown.cpp)
set_target_properties(zq_updown_pictures PROPERTIES
  AUTOMOC OFF
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set(ZQ_UPDOWN_PICTURES
  ${CMAKE_BINARY_DIR}/bin/UpDown0.BMP ${CMAKE_BINARY_DIR}/bin/UpDown1.BMP
  ${CMAKE_BINARY_DIR}/bin/UpDown2.BMP ${CMAKE_BINARY_DIR}/bin/UpDown3.BMP)
add_custom_command(
  OUTPUT ${ZQ_UPDOWN_PICTURES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin
  COMMAND zq_updown_pictures ${CMAKE_BINARY_DIR}/bin
  DEPENDS zq_updown_pictures
  COMMENT "Drawing the pattern state pictures"
  VERBATIM)
add_custom_target(zq_panel_pictures ALL DEPENDS ${ZQ_UPDOWN_PICTURES})
add_dependencies(zq_panel zq_panel_pictures)
install(FILES ${ZQ_UPDOWN_PICTURES} DESTINATION .)
