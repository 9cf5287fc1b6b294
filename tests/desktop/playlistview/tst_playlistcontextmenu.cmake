# The context menu test, offscreen like every test, and once more under xvfb-run taking the
# pictures of the open menu and the map dialog (build/tests/artifacts/).
orvane_add_test(tst_playlistcontextmenu SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/tst_playlistcontextmenu.cpp"
  LIBS orvane_playlistview_widgets orvane_playlist_test_support orvane_widget_test_support orvane_translations)
find_program(ORVANE_XVFB_RUN xvfb-run)
if(ORVANE_XVFB_RUN)
  add_test(NAME tst_playlistcontextmenu_screenshots
    COMMAND "${ORVANE_XVFB_RUN}" -a -s "-screen 0 1280x800x24" $<TARGET_FILE:tst_playlistcontextmenu> screenshots)
  set_tests_properties(tst_playlistcontextmenu_screenshots PROPERTIES TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;PLAYLIST_ARTIFACT_DIR=${CMAKE_BINARY_DIR}/tests/artifacts;ORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endif()
