# The About test also reads the documents that the build places in bin/LICENSE.
orvane_add_test(tst_aboutwindow SOURCES "${CMAKE_CURRENT_LIST_DIR}/tst_aboutwindow.cpp"
  LIBS orvane_app orvane_app_widgets orvane_widget_test_support)
add_dependencies(tst_aboutwindow orvane_license_documents)
