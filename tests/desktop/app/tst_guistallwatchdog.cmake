# Built with frame pointers and debug information so the report can name the test's own frames.
orvane_add_test(tst_guistallwatchdog SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/tst_guistallwatchdog.cpp"
  LIBS orvane_app TIMEOUT 120 KEEP_DEBUG_INFO)
target_compile_options(tst_guistallwatchdog PRIVATE -g -O1 -fno-omit-frame-pointer -fno-optimize-sibling-calls)
