# The viewer's printing (included from tests/viewer/CMakeLists.txt).
zq_add_test(test_printpreview
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_printpreview.cpp
  LIBS zq_viewerprint zq_qttestsupport)
