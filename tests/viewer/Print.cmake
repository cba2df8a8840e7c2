# Tests of the viewer's printing, print preview and data list.
zq_add_test(test_printpreview
  SOURCES test_printpreview.cpp
  LIBS zq_viewer zq_qttestsupport zq_privatecups Qt6::Test)
zq_add_test(test_datalist
  SOURCES test_datalist.cpp
  LIBS zq_viewer zq_qttestsupport)
