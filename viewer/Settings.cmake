# Settings dialogs and exports of the viewer.
target_sources(zq_viewer PRIVATE frmPL_MainSettings.cpp)
