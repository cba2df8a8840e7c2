find_package(ZLIB REQUIRED)
# The viewer's exports: the pure writers (under the German test locale, so the
# system decimal separator shows) and the File menu commands.
zq_add_test(test_viewer_exports
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_viewer_exports.cpp
  LIBS zq_viewer_exports zq_testheaders ZLIB::ZLIB)
zq_use_test_locale(test_viewer_exports)
target_include_directories(test_viewer_exports PRIVATE ${CMAKE_CURRENT_LIST_DIR})
zq_add_test(test_viewer_export_commands
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_viewer_export_commands.cpp
  LIBS zq_viewer_exports zq_qttestsupport zq_testheaders)
