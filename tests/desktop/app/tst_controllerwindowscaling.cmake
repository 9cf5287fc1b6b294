orvane_add_test(tst_controllerwindowscaling SOURCES "${CMAKE_CURRENT_LIST_DIR}/tst_controllerwindowscaling.cpp"
  LIBS orvane_app orvane_app_widgets)
# The start-up's showing of the window once more framed by a window manager (openbox with title
# bars taller than the frame a window can guess before it is mapped) on Xvfb's 1920 x 1080 monitors.
find_program(ORVANE_XVFB_RUN xvfb-run)
find_program(ORVANE_OPENBOX openbox)
find_program(ORVANE_XRANDR xrandr)
find_program(ORVANE_XPROP xprop)
if(ORVANE_XVFB_RUN AND ORVANE_OPENBOX AND ORVANE_XRANDR AND ORVANE_XPROP)
  add_test(NAME tst_controllerwindowscaling_openbox
    COMMAND "${ORVANE_XVFB_RUN}" -a -s "-screen 0 3840x1080x24 -noreset"
            "${PROJECT_SOURCE_DIR}/tests/support/run_under_openbox.sh" "$<TARGET_FILE:tst_controllerwindowscaling>"
            aFramedWindowFitsTheWorkAreaFrameIncluded)
  set_tests_properties(tst_controllerwindowscaling_openbox PROPERTIES TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;ORVANE_OPENBOX_CONFIG=${PROJECT_SOURCE_DIR}/tests/desktop/settings/openbox-tall-titles.xml")
endif()
