# Engine side only: no widgets needed.
orvane_add_test(tst_localizedtext SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/tst_localizedtext.cpp" LIBS orvane_app)
