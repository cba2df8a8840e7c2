# Printing, print preview and the data list of the viewer.
target_sources(zq_viewer PRIVATE
  frmPL_MainPrint.cpp
  ChartPrint.h ChartPrint.cpp
  frmPL_PMargin.h frmPL_PMargin.cpp
  frmPL_PrintPreviewLogic.h frmPL_PrintPreviewLogic.cpp
  frmPL_PrintPreview.h frmPL_PrintPreview.cpp
  DataListModel.h DataListModel.cpp
  frmPL_DataList.h frmPL_DataList.cpp)
target_link_libraries(zq_viewer PUBLIC zq_gridprint zq_print)
