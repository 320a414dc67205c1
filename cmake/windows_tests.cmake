# The tests of the Windows build. GoogleTest is built from source (Debian's googletest package puts
# it in /usr/src/googletest); libvterm and the pty sessions are not there, so the tests are the
# ones that need neither (formats, buffer arithmetic, key translation, the link layer on the
# in-memory line) and the tests of the Windows platform files. They run under Wine only through
# tools/wine-safe.sh, which keeps Wine away from the machine's serial devices: a private mount
# namespace (unshare -m) in which every /dev/ttyS* is covered by a bind mount of /dev/null, COM1
# and COM2 mapped under HKLM\Software\Wine\Ports to names that do not exist; exit code 77 (skipped)
# where that cannot be set up. The end-to-end test of talveros.exe under Wine is in the Linux test
# program (src/app/windows_build_e2e_posix_test.cc); `make windows-test` runs it after these.
enable_testing()

set(TALVEROS_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the Windows tests")
if(NOT EXISTS ${TALVEROS_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "The Windows tests need the GoogleTest sources in ${TALVEROS_GTEST_SOURCE} "
                      "(Debian package googletest), or -DTALVEROS_TESTS=OFF")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TALVEROS_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(TALVEROS_WIN32_TESTS
  sim/ram_records_test.cc
  src/app/command_line_test.cc
  src/batch/batch_plan_test.cc
  src/batch/chip_search_test.cc
  src/app/param_block_test.cc
  src/buffer/editor_window_test.cc
  src/formats/binary_file_test.cc
  src/formats/intel_hex_reader_test.cc
  src/formats/intel_hex_writer_test.cc
  src/formats/srecord_reader_test.cc
  src/formats/srecord_writer_test.cc
  src/platform/key_decoder_test.cc
  src/platform/console_keys_test.cc
  src/platform/console_cells_test.cc
  src/platform/vt_cells_test.cc
  src/app/screen_grid_test.cc
  src/platform/port_listing_test.cc
  src/print/chip_list_forwarder_test.cc
  src/serial/queue_limited_write_test.cc
  src/serial/transfer_lines_test.cc
  src/formats/intel_hex_records_test.cc
  src/serial/telnet_codec_test.cc
  src/serial/network_port_test.cc
)
# The link layer on the in-memory line and the menu tables (which reach every menu and so the
# link), once the UART layer is in the Windows build.
if(NOT "src/serial/uart.cc" IN_LIST TALVEROS_WIN32_BLOCKED)
  list(APPEND TALVEROS_WIN32_TESTS
    src/app/menu_table_test.cc
    src/remote/chip_lists_test.cc
    src/remote/function_parts_test.cc
    src/serial/uart_test.cc
  )
endif()
file(GLOB_RECURSE TALVEROS_WIN32_PLATFORM_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*_win32_test.cc)

add_executable(talveros_win_tests ${TALVEROS_WIN32_TESTS} ${TALVEROS_WIN32_PLATFORM_TESTS}
                                  src/testing/temp_dir.cc src/testing/test_printer.cc)
target_link_libraries(talveros_win_tests PRIVATE talveros_core fenk_sim_core GTest::gtest_main)

# One Wine start for the whole program (a start costs seconds); its output names a failing case.
add_test(NAME windows_tests_under_wine
         COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-safe.sh --prefix ${CMAKE_BINARY_DIR}/wine
                 -- $<TARGET_FILE:talveros_win_tests>)
set_tests_properties(windows_tests_under_wine PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)

# The program's version resource and manifest read back with the cross toolchain's tools, and the
# zip that `make windows-dist` ships (the .exe stripped, the readme ASCII), made from this build's
# program by the same script.
if(TALVEROS_PROGRAM)
  add_test(NAME windows_exe_resources
           COMMAND ${CMAKE_SOURCE_DIR}/tools/check-windows-exe.sh $<TARGET_FILE:talveros> ${PROJECT_VERSION})
  add_test(NAME windows_dist
           COMMAND ${CMAKE_SOURCE_DIR}/tools/windows-dist.sh $<TARGET_FILE:talveros>
                   ${CMAKE_BINARY_DIR}/dist-test/talveros-windows.zip ${PROJECT_VERSION})
  set_tests_properties(windows_exe_resources windows_dist PROPERTIES SKIP_RETURN_CODE 77)
endif()
