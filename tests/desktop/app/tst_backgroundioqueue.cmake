# The queue test, once against the subsystem library and once with the queue compiled into the
# test under AddressSanitizer and UndefinedBehaviorSanitizer (detached workers outliving the queue).
orvane_add_test(tst_backgroundioqueue SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/tst_backgroundioqueue.cpp"
  LIBS orvane_app)

orvane_add_test(tst_backgroundioqueue_asan
  SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/tst_backgroundioqueue.cpp"
          "${CMAKE_SOURCE_DIR}/apps/desktop/app/backgroundioqueue.cpp"
          "${CMAKE_SOURCE_DIR}/apps/desktop/app/backgroundioqueue.h"
  LIBS Qt6::Core Threads::Threads
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
target_compile_options(tst_backgroundioqueue_asan PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
target_link_options(tst_backgroundioqueue_asan PRIVATE -fsanitize=address,undefined)
