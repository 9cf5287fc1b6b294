# The formatters compiled into the test under AddressSanitizer and UndefinedBehaviorSanitizer.
orvane_add_test(tst_playlistformattingrandom
  SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/tst_playlistformattingrandom.cpp"
          "${CMAKE_SOURCE_DIR}/apps/desktop/playlistview/playlistformatting.cpp"
          "${CMAKE_SOURCE_DIR}/apps/desktop/playlistview/playlistformatting.h"
  LIBS Qt6::Gui orvane_translations
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
target_compile_options(tst_playlistformattingrandom PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
target_link_options(tst_playlistformattingrandom PRIVATE -fsanitize=address,undefined)
