# The painting code compiled into the test under AddressSanitizer and UndefinedBehaviorSanitizer
# (with the clip list, whose multi-row flag the delegate reads, and the tab bar it needs).
set(delegate_dir "${CMAKE_SOURCE_DIR}/apps/desktop/playlistview")
orvane_add_test(tst_playlistdelegaterandom
  SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/tst_playlistdelegaterandom.cpp"
          "${delegate_dir}/playlistformatting.cpp"
          "${CMAKE_SOURCE_DIR}/apps/desktop/media/playlistitemmime.cpp"
          "${delegate_dir}/widgets/rowpainting.cpp"
          "${delegate_dir}/widgets/multirowcell.cpp"
          "${delegate_dir}/widgets/keptpicture.cpp"
          "${delegate_dir}/widgets/playlistitemdelegate.cpp"
          "${delegate_dir}/widgets/playlistlistwidget.cpp"
          "${delegate_dir}/widgets/playlisttabbar.cpp"
  LIBS orvane_app_widgets orvane_translations Qt6::Widgets
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
target_compile_options(tst_playlistdelegaterandom PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
target_link_options(tst_playlistdelegaterandom PRIVATE -fsanitize=address,undefined)
