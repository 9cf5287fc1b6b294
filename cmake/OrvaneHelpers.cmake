# Build helpers shared by every folder of the tree.

function(orvane_add_all_subdirectories)
  foreach(root IN LISTS ARGN)
    if(NOT EXISTS "${CMAKE_SOURCE_DIR}/${root}")
      continue()
    endif()
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}"
      "${CMAKE_SOURCE_DIR}/${root}/*CMakeLists.txt")
    list(SORT lists)
    foreach(list_file IN LISTS lists)
      get_filename_component(name "${list_file}" NAME)
      if(NOT name STREQUAL "CMakeLists.txt")
        continue()
      endif()
      get_filename_component(dir "${list_file}" DIRECTORY)
      add_subdirectory("${dir}")
    endforeach()
  endforeach()
endfunction()

# Include roots: "platform/…", "libs/…" from the top, "app/…", "playlist/…", "gst/…" from apps/desktop.
function(orvane_default_includes target)
  get_target_property(type ${target} TYPE)
  set(scope PUBLIC)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope}
    "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/apps/desktop")
endfunction()

# orvane_add_library(<target> [DIR <folder>] [SOURCES …] [LIBS …])
# A static library from every .cpp/.h of DIR (default: the current folder, not recursive)
# plus SOURCES. LIBS are linked publicly.
function(orvane_add_library target)
  cmake_parse_arguments(A "" "DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS "${A_DIR}/*.cpp" "${A_DIR}/*.c" "${A_DIR}/*.h")
  add_library(${target} STATIC ${srcs} ${A_SOURCES})
  orvane_default_includes(${target})
  if(A_LIBS)
    target_link_libraries(${target} PUBLIC ${A_LIBS})
  endif()
endfunction()

# orvane_add_test(<name> SOURCES … [LIBS …] [ENVIRONMENT …] [TIMEOUT s] [LABELS …] [NO_OFFSCREEN]
#                 [WIDGET_FREE] [KEEP_DEBUG_INFO])
# One QtTest executable and one CTest entry. Tests run with the offscreen platform and,
# through the test support library, in their own temporary HOME and XDG folders. NO_OFFSCREEN
# builds the executable without the offscreen entry, for a test that registers its own run
# under an X server. WIDGET_FREE links the test support without Qt Widgets and labels the test
# "widget-free": check_widget_free_tests (tests/repository) fails when its binary loads Qt Widgets.
# Test programs link without debug info: each would carry its own copy of the libraries' (some
# 80 MB in a controller test), and the several hundred copies filled a small build disk. Symbols
# stay, so sanitizer and crash reports still name functions; KEEP_DEBUG_INFO keeps the line
# tables for a test that reads source lines from its own stacks.
function(orvane_add_test name)
  cmake_parse_arguments(A "NO_OFFSCREEN;WIDGET_FREE;KEEP_DEBUG_INFO" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  if(NOT A_KEEP_DEBUG_INFO AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${name} PRIVATE -Wl,--strip-debug)
  endif()
  if(A_WIDGET_FREE)
    target_link_libraries(${name} PRIVATE orvane_test_support_core Qt6::Test ${A_LIBS})
    list(APPEND A_LABELS widget-free)
  else()
    target_link_libraries(${name} PRIVATE orvane_test_support Qt6::Test ${A_LIBS})
  endif()
  orvane_default_includes(${name})
  if(A_NO_OFFSCREEN)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVANE_NTP_SERVER=off;ORVANE_BIN_DIR=${CMAKE_BINARY_DIR}/bin;ORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR};${A_ENVIRONMENT}")
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

# orvane_add_tests(LIBS … [ENVIRONMENT …] [NO_OFFSCREEN names…]): one test per tst_*.cpp of the
# current folder; those named in NO_OFFSCREEN get no offscreen entry (see orvane_add_test).
function(orvane_add_tests)
  cmake_parse_arguments(A "" "TIMEOUT" "LIBS;ENVIRONMENT;LABELS;NO_OFFSCREEN" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
  foreach(test_source IN LISTS tests)
    get_filename_component(name "${test_source}" NAME_WE)
    set(offscreen)
    if(name IN_LIST A_NO_OFFSCREEN)
      set(offscreen NO_OFFSCREEN)
    endif()
    orvane_add_test(${name} SOURCES "${test_source}" LIBS ${A_LIBS}
      ENVIRONMENT ${A_ENVIRONMENT} TIMEOUT ${A_TIMEOUT} LABELS ${A_LABELS} ${offscreen})
  endforeach()
endfunction()

# orvane_add_tsan_test(<name> SOURCES … [LIBS …] [TIMEOUT s]): a test whose sources (the test and
# the code under test, compiled in) run under ThreadSanitizer, halting at the first report. The
# libraries it links are not instrumented: tests/support/tsan.supp holds what their own locks
# hide. Address space randomisation is off for the run, as the sanitizer's fixed layout needs on
# kernels that randomise more bits. None in a build sanitized as a whole (ORVANE_SANITIZE): the
# thread sanitizer mixes with no other.
function(orvane_add_tsan_test name)
  if(ORVANE_SANITIZE)
    return()
  endif()
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  orvane_add_test(${name} SOURCES ${A_SOURCES} LIBS ${A_LIBS} NO_OFFSCREEN)
  target_compile_options(${name} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(${name} PRIVATE -fsanitize=thread)
  find_program(ORVANE_SETARCH setarch)
  if(ORVANE_SETARCH)
    add_test(NAME ${name} COMMAND "${ORVANE_SETARCH}" "${CMAKE_SYSTEM_PROCESSOR}" -R "$<TARGET_FILE:${name}>")
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVANE_NTP_SERVER=off;ORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR};TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/tests/support/tsan.supp")
endfunction()

# orvane_add_benchmark(<name> SOURCES … [LIBS …])
function(orvane_add_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${A_LIBS})
  orvane_default_includes(${name})
endfunction()
include("${CMAKE_CURRENT_LIST_DIR}/OrvaneFuzz.cmake")

# orvane_place_network_video_addon(<target> <folder> [<add-on target>]): after <target> is built,
# <folder> holds the add-on and the stand-in runtime as an installation does: the add-on in
# "network-video-addons", the runtime it falls back to in "ndi-runtime".
function(orvane_place_network_video_addon target folder)
  set(addon orvane_network_video_addon)
  if(ARGC GREATER 2)
    set(addon ${ARGV2})
  endif()
  add_dependencies(${target} ${addon} orvane_ndi_standin)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}/network-video-addons" "${folder}/ndi-runtime"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:${addon}>"
            "${folder}/network-video-addons/orvane-network-video-addon.so"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:orvane_ndi_standin>"
            "${folder}/ndi-runtime/orvane-ndi-standin.so")
endfunction()

# orvane_add_addon_pair_test(<prefix> SOURCES … LIBS … [TIMEOUT s]): the test twice, as
# <prefix>_withaddon with the network video add-on (and the stand-in runtime) beside its binary
# and as <prefix>_withoutaddon from a folder without it; ORVANE_ADDON_BESIDE tells the binary
# which run it is.
function(orvane_add_addon_pair_test prefix)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  foreach(variant IN ITEMS with without)
    set(name ${prefix}_${variant}addon)
    set(folder "${CMAKE_BINARY_DIR}/tests/${name}")
    orvane_add_test(${name} SOURCES ${A_SOURCES} LIBS ${A_LIBS} TIMEOUT ${A_TIMEOUT})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${folder}")
    if(variant STREQUAL "with")
      target_compile_definitions(${name} PRIVATE ORVANE_ADDON_BESIDE=1)
      orvane_place_network_video_addon(${name} "${folder}")
    else()
      target_compile_definitions(${name} PRIVATE ORVANE_ADDON_BESIDE=0)
    endif()
  endforeach()
endfunction()
