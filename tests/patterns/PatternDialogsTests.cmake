# Pattern files and the segment and copy/delete dialogs' logic.
zq_add_test(test_pattern_dialog_logic
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_pattern_dialog_logic.cpp
  LIBS zq_patterndialoglogic zq_link)
zq_add_test(test_pattern_files
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_pattern_files.cpp
  LIBS zq_patterndialoglogic zq_link zq_testheaders)
zq_add_test(test_pattern_dialogs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_pattern_dialogs.cpp
  LIBS zq_patterndialogs zq_qttestsupport Qt6::Test)
zq_add_test(test_pattern_file_buttons
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_pattern_file_buttons.cpp
  LIBS zq_patternwiring zq_qttestsupport)
