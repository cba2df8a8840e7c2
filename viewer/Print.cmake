# Printing, print preview and the data list of the viewer.
target_sources(zq_viewer PRIVATE frmPL_MainPrint.cpp)
