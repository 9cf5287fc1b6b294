# The start-up notice runs the scripted stand-in probe of tests/desktop/addons.
orvane_add_test(tst_addonstartupnotices SOURCES "${CMAKE_CURRENT_LIST_DIR}/tst_addonstartupnotices.cpp"
  LIBS orvane_app orvane_app_widgets orvane_addons_widgets orvane_widget_test_support)
add_dependencies(tst_addonstartupnotices orvane_fake_runtime_probe)
target_compile_definitions(tst_addonstartupnotices PRIVATE
  ORVANE_FAKE_RUNTIME_PROBE="$<TARGET_FILE:orvane_fake_runtime_probe>")
