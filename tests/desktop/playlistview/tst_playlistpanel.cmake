# The panel test offscreen, and once more under xvfb-run writing the panel's picture to
# build/tests/artifacts/.
orvane_add_test(tst_playlistpanel SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/tst_playlistpanel.cpp"
  LIBS orvane_playlistview_widgets orvane_playlist_test_support orvane_translations)
find_program(ORVANE_XVFB_RUN xvfb-run)
if(ORVANE_XVFB_RUN)
  add_test(NAME tst_playlistpanel_screenshot
    COMMAND "${ORVANE_XVFB_RUN}" -a -s "-screen 0 1280x1000x24" $<TARGET_FILE:tst_playlistpanel> screenshot)
  set_tests_properties(tst_playlistpanel_screenshot PROPERTIES TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;ORVANE_NTP_SERVER=off;PLAYLIST_ARTIFACT_DIR=${CMAKE_BINARY_DIR}/tests/artifacts;ORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endif()

# The panel's texts, clock row and messages, with the thumbnailer double for the media facts.
orvane_add_test(tst_playlistpaneltexts SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/tst_playlistpaneltexts.cpp"
  LIBS orvane_playlistview_widgets orvane_playlist_test_support orvane_media_test_support orvane_translations)

# The panel's clock row, its window-wide keys, its messages, its tab row, its action states and
# its selection actions, each on its own.
foreach(name IN ITEMS tst_playlistpanelclock tst_playlistpanelkeyfilter tst_playlistpanelmessages tst_playlistpaneltabs
                      tst_playlistpanelactionstates tst_playlistpanelselectionoperations)
  orvane_add_test(${name} SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp"
    LIBS orvane_playlistview_widgets orvane_playlist_test_support orvane_translations)
endforeach()

# The panel following a real model, and the same test with the panel's own sources compiled in
# under AddressSanitizer and UndefinedBehaviorSanitizer: a list that drifts from the model, or a
# stale item pointer, must show there.
orvane_add_test(tst_playlistpanelfollowing SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/tst_playlistpanelfollowing.cpp"
  LIBS orvane_playlistview_widgets orvane_playlist_test_support orvane_translations)
file(GLOB playlistpanel_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/apps/desktop/playlistview/widgets/playlistpanel*.cpp")
orvane_add_test(tst_playlistpanelfollowing_asan
  SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/tst_playlistpanelfollowing.cpp" ${playlistpanel_sources}
  LIBS orvane_playlistview_widgets orvane_playlist_test_support orvane_translations
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
set_target_properties(tst_playlistpanelfollowing_asan PROPERTIES AUTOMOC ON)
target_compile_options(tst_playlistpanelfollowing_asan PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
target_link_options(tst_playlistpanelfollowing_asan PRIVATE -fsanitize=address,undefined)

# The multi-row output mode; writes its picture to build/tests/artifacts/.
orvane_add_test(tst_playlistpanelmultirow SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/tst_playlistpanelmultirow.cpp"
  LIBS orvane_playlistview_widgets orvane_playlist_test_support orvane_translations
  ENVIRONMENT "PLAYLIST_ARTIFACT_DIR=${CMAKE_BINARY_DIR}/tests/artifacts")
