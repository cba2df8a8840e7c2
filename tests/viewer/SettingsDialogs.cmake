# The viewer's settings dialogs and files.
zq_add_test(test_viewer_settings_dialogs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_viewer_settings_dialogs.cpp
  LIBS zq_viewer_settings zq_qttestsupport)
# The main window's handlers of the settings dialogs and the exports.
zq_add_test(test_viewer_settings_window
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_viewer_settings_window.cpp
  LIBS zq_viewer zq_qttestsupport)
