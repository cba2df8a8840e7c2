# The exports of the displayed samples (text file, workbook, bitmap) and their
# File menu commands: a library of their own, so that the main window only
# calls them and their tests need no main window.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
# zlib: a finished workbook is read back (its sheets inflated) before it
# replaces the target.
find_package(ZLIB REQUIRED)
add_library(zq_viewer_exports STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ViewerExports.h ${CMAKE_CURRENT_LIST_DIR}/ViewerExports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewerExportCommands.h ${CMAKE_CURRENT_LIST_DIR}/ViewerExportCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShownExportRows.h)
target_include_directories(zq_viewer_exports PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zq_viewer_exports
  PUBLIC zq_viewer_core zq_common zq_chart zq_dialogs Qt6::Widgets
  PRIVATE PkgConfig::XLSXWRITER ZLIB::ZLIB)
set_target_properties(zq_viewer_exports PROPERTIES AUTOMOC OFF)
