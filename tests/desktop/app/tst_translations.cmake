# Reads the catalog's label IDs as well as the IDs written in the sources.
orvane_add_test(tst_translations SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/tst_translations.cpp"
  LIBS orvane_app orvane_operations_gui)
