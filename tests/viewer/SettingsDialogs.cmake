# The viewer's settings dialogs and files.
zq_add_test(test_viewer_settings_dialogs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_viewer_settings_dialogs.cpp
  LIBS zq_viewer_settings zq_qttestsupport)
