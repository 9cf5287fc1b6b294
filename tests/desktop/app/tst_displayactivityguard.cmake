# Two CTest entries for one program: inside a private session bus (dbus-run-session) with the
# fake screen saver service, and without any session bus (the address points nowhere). The
# system bus points nowhere in both, so a real logind is never asked.
find_program(ORVANE_DBUS_RUN_SESSION dbus-run-session REQUIRED)
add_executable(tst_displayactivityguard "${CMAKE_CURRENT_SOURCE_DIR}/tst_displayactivityguard.cpp")
set_target_properties(tst_displayactivityguard PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
target_link_libraries(tst_displayactivityguard PRIVATE orvane_test_support Qt6::Test orvane_app
  orvane_test_fakescreensaver)
orvane_default_includes(tst_displayactivityguard)
set(displayactivity_no_system_bus "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/orvane-test-system-bus")

add_test(NAME tst_displayactivityguard
  COMMAND "${ORVANE_DBUS_RUN_SESSION}" -- $<TARGET_FILE:tst_displayactivityguard>)
set_tests_properties(tst_displayactivityguard PROPERTIES TIMEOUT 60
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${displayactivity_no_system_bus}")

add_test(NAME tst_displayactivityguard_nobus COMMAND tst_displayactivityguard)
set_tests_properties(tst_displayactivityguard_nobus PROPERTIES TIMEOUT 60
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVANE_TEST_NO_SESSION_BUS=1;DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/orvane-test-session-bus;${displayactivity_no_system_bus}")
