# Engine side only: no widgets needed.
orvane_add_test(tst_runtimemessagetranslation SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/tst_runtimemessagetranslation.cpp" LIBS orvane_app)
