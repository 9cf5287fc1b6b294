# The log viewer test records the folder it opens through the widget test support.
orvane_add_test(tst_logviewer SOURCES "${CMAKE_CURRENT_LIST_DIR}/tst_logviewer.cpp"
  LIBS orvane_app orvane_app_widgets orvane_widget_test_support)
