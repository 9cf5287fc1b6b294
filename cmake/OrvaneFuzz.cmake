# orvane_add_fuzz_target(<name> [GUI] [NETWORK] SOURCES … [MOC <header>…] SEEDS <folder>…
#                        [LINK <flag>…] [ARGS <libFuzzer option>…])
# A libFuzzer target and a bounded 30 s CTest run of it. The main build may use g++, so the
# fuzzer is compiled with clang and its sanitizers directly, against Qt Core only (with GUI, Qt
# Gui too, for code that names Gui value types such as QKeySequence; with NETWORK, Qt Network
# and Qt SerialPort, for the switcher drivers); MOC headers go through moc first. Without clang
# or its fuzzer runtime the target is skipped. New inputs go to the build tree; the seed folders
# stay untouched. LINK adds linker flags (system libraries such as -lz); ARGS adds options to the
# CTest run (a -dict= file, for example).
function(orvane_add_fuzz_target fuzz_name)
  cmake_parse_arguments(A "GUI;NETWORK" "" "SOURCES;SEEDS;MOC;LINK;ARGS" ${ARGN})
  set(fuzz_sources ${A_SOURCES})
  find_program(ORVANE_FUZZ_CXX NAMES clang++-14 clang++ DOC "clang for the libFuzzer targets")
  set(fuzz_flags -std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)

  # The probe's answer is kept in the cache for the compiler it probed.
  if(DEFINED CACHE{ORVANE_FUZZ_USABLE} AND "${ORVANE_FUZZ_PROBED_CXX}" STREQUAL "${ORVANE_FUZZ_CXX}")
    set(fuzz_usable ${ORVANE_FUZZ_USABLE})
  elseif(ORVANE_FUZZ_CXX)
    set(fuzz_usable FALSE)
    # Clang may be there without its fuzzer runtime; try a one-line target.
    set(probe "${CMAKE_CURRENT_BINARY_DIR}/fuzzprobe.cpp")
    file(WRITE "${probe}"
      "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
    execute_process(
      COMMAND "${ORVANE_FUZZ_CXX}" ${fuzz_flags} "${probe}" -o "${CMAKE_CURRENT_BINARY_DIR}/fuzzprobe"
      RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
    if(probe_result EQUAL 0)
      set(fuzz_usable TRUE)
    endif()
    set(ORVANE_FUZZ_USABLE ${fuzz_usable} CACHE INTERNAL "clang can build libFuzzer targets")
    set(ORVANE_FUZZ_PROBED_CXX "${ORVANE_FUZZ_CXX}" CACHE INTERNAL "the compiler probed")
  else()
    set(fuzz_usable FALSE)
  endif()
  if(NOT fuzz_usable)
    message(STATUS "${fuzz_name}: clang with -fsanitize=fuzzer not available; fuzz target skipped")
    return()
  endif()

  # Qt Core's compile and link flags, from pkg-config or else from the imported target.
  if(A_GUI)
    pkg_check_modules(ORVANE_FUZZ_QTGUI QUIET Qt6Gui)
    set(qt_prefix ORVANE_FUZZ_QTGUI)
  elseif(A_NETWORK)
    pkg_check_modules(ORVANE_FUZZ_QTNET QUIET Qt6Network Qt6SerialPort)
    set(qt_prefix ORVANE_FUZZ_QTNET)
  else()
    pkg_check_modules(ORVANE_FUZZ_QT QUIET Qt6Core)
    set(qt_prefix ORVANE_FUZZ_QT)
  endif()
  if(${qt_prefix}_FOUND)
    set(qt_compile_flags ${${qt_prefix}_CFLAGS})
    set(qt_link_flags ${${qt_prefix}_LDFLAGS})
  else()
    set(qt_compile_flags
      "-I$<JOIN:$<TARGET_PROPERTY:Qt6::Core,INTERFACE_INCLUDE_DIRECTORIES>,;-I>" -DQT_CORE_LIB)
    set(qt_link_flags "$<TARGET_LINKER_FILE:Qt6::Core>")
    if(A_NETWORK)
      list(PREPEND qt_compile_flags
        "-I$<JOIN:$<TARGET_PROPERTY:Qt6::Network,INTERFACE_INCLUDE_DIRECTORIES>,;-I>"
        "-I$<JOIN:$<TARGET_PROPERTY:Qt6::SerialPort,INTERFACE_INCLUDE_DIRECTORIES>,;-I>"
        -DQT_NETWORK_LIB -DQT_SERIALPORT_LIB)
      list(PREPEND qt_link_flags "$<TARGET_LINKER_FILE:Qt6::Network>" "$<TARGET_LINKER_FILE:Qt6::SerialPort>")
    endif()
    if(A_GUI)
      list(PREPEND qt_compile_flags
        "-I$<JOIN:$<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>,;-I>" -DQT_GUI_LIB)
      list(PREPEND qt_link_flags "$<TARGET_LINKER_FILE:Qt6::Gui>")
    endif()
  endif()

  # Per target, so two targets in one folder may compile the same source.
  set(object_dir "${CMAKE_CURRENT_BINARY_DIR}/${fuzz_name}/objects")
  file(MAKE_DIRECTORY "${object_dir}")
  foreach(header IN LISTS A_MOC)
    get_filename_component(stem "${header}" NAME_WE)
    set(moc_source "${object_dir}/moc_${stem}.cpp")
    add_custom_command(OUTPUT "${moc_source}"
      COMMAND Qt6::moc "${header}" -o "${moc_source}"
      DEPENDS "${header}"
      COMMENT "moc ${stem}.h for ${fuzz_name}"
      VERBATIM)
    list(APPEND fuzz_sources "${moc_source}")
  endforeach()
  set(objects "")
  foreach(source IN LISTS fuzz_sources)
    get_filename_component(stem "${source}" NAME_WE)
    set(object "${object_dir}/${stem}.o")
    add_custom_command(OUTPUT "${object}"
      COMMAND "${ORVANE_FUZZ_CXX}" ${fuzz_flags} -Wall -Wextra
        "-I${CMAKE_SOURCE_DIR}" "-I${CMAKE_SOURCE_DIR}/apps/desktop" ${qt_compile_flags}
        -MD -MF "${object}.d" -c "${source}" -o "${object}"
      DEPENDS "${source}"
      DEPFILE "${object}.d"
      COMMENT "Compiling ${stem}.cpp for ${fuzz_name}"
      COMMAND_EXPAND_LISTS VERBATIM)
    list(APPEND objects "${object}")
  endforeach()

  set(fuzz_binary "${CMAKE_BINARY_DIR}/tests/${fuzz_name}")
  add_custom_command(OUTPUT "${fuzz_binary}"
    COMMAND "${ORVANE_FUZZ_CXX}" ${fuzz_flags} ${objects} -o "${fuzz_binary}" ${qt_link_flags} ${A_LINK}
    DEPENDS ${objects}
    COMMENT "Linking ${fuzz_name}"
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${fuzz_name} ALL DEPENDS "${fuzz_binary}")

  # A bounded run in CTest; new inputs go to the build tree, the fixtures stay untouched.
  set(corpus_dir "${CMAKE_CURRENT_BINARY_DIR}/${fuzz_name}/corpus")
  file(MAKE_DIRECTORY "${corpus_dir}")
  add_test(NAME ${fuzz_name}
    COMMAND "${fuzz_binary}" -max_total_time=30 -timeout=10 -rss_limit_mb=4096
      -print_final_stats=1 ${A_ARGS} "${corpus_dir}" ${A_SEEDS})
  set_tests_properties(${fuzz_name} PROPERTIES
    TIMEOUT 120
    LABELS fuzz
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
