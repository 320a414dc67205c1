# The tests of the Windows build. GoogleTest is built from source (Debian's googletest package puts
# it in /usr/src/googletest); libvterm and the pty sessions are not there, so the tests are the
# ones that need neither (chosen below) and the tests of the Windows platform files. They run under Wine only through
# tools/wine-safe.sh, which keeps Wine away from the machine's serial devices: a private mount
# namespace (unshare -m) in which every /dev/ttyS* is covered by a bind mount of /dev/null, COM1
# and COM2 mapped under HKLM\Software\Wine\Ports to names that do not exist; exit code 77 (skipped)
# where that cannot be set up. The end-to-end test of talveros.exe under Wine is in the Linux test
# program (src/frame/windows_build_e2e_posix_test.cc); `make windows-test` runs it after these.
enable_testing()

set(TALVEROS_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the Windows tests")
if(NOT EXISTS ${TALVEROS_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "The Windows tests need the GoogleTest sources in ${TALVEROS_GTEST_SOURCE} "
                      "(Debian package googletest), or -DTALVEROS_TESTS=OFF")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TALVEROS_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The tests are chosen as on Linux, by name: every *_test.cc but the other system's
# (*_posix_test.cc), and, by name too, the end-to-end tests (*_e2e_test.cc), which drive the Linux
# program in a pty. The harness of the screen and pty tests (libvterm screens, ptys, child
# processes) is POSIX only, so neither are the tests built on it: those that include one of its
# headers, directly or through a fixture that does.
set(TALVEROS_POSIX_HARNESS "testing/(captured_run|child_process|external_tool|fake_terminal|pipe_keys|pty_session|screen_fixture|vterm_screen)\\.h")
file(GLOB_RECURSE TALVEROS_TEST_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/sim/*.h)
set(TALVEROS_POSIX_FIXTURES "")
foreach(header IN LISTS TALVEROS_TEST_HEADERS)
  file(STRINGS ${header} harness_include REGEX "#include \"${TALVEROS_POSIX_HARNESS}\"")
  if(harness_include)
    # named as the tests include it: from src/, or bare beside the simulator
    string(REGEX REPLACE "^${CMAKE_SOURCE_DIR}/(src|sim)/" "" fixture ${header})
    string(REPLACE "." "\\." fixture ${fixture})
    string(APPEND TALVEROS_POSIX_FIXTURES "|${fixture}")
  endif()
endforeach()
file(GLOB_RECURSE TALVEROS_WIN32_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*_test.cc ${CMAKE_SOURCE_DIR}/sim/*_test.cc)
list(FILTER TALVEROS_WIN32_TESTS EXCLUDE REGEX "_(posix|e2e)_test\\.cc$")
foreach(test IN LISTS TALVEROS_WIN32_TESTS)
  file(STRINGS ${test} harness_include REGEX "#include \"(${TALVEROS_POSIX_HARNESS}${TALVEROS_POSIX_FIXTURES})\"")
  if(harness_include)
    list(REMOVE_ITEM TALVEROS_WIN32_TESTS ${test})
  endif()
endforeach()

add_executable(talveros_win_tests ${TALVEROS_WIN32_TESTS} src/testing/temp_dir.cc src/testing/test_printer.cc)
talveros_layer_includes(talveros_win_tests testing)
target_link_libraries(talveros_win_tests PRIVATE talveros_core talveros_fakes GTest::gtest_main)

# One Wine start for the whole program (a start costs seconds); its output names a failing case.
add_test(NAME windows_tests_under_wine
         COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-safe.sh --prefix ${CMAKE_BINARY_DIR}/wine
                 -- $<TARGET_FILE:talveros_win_tests>)
set_tests_properties(windows_tests_under_wine PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)

# The program's version resource and manifest read back with the cross toolchain's tools, and the
# zip that `make windows-dist` ships (the .exe stripped, the readme ASCII), made from this build's
# program by the same script.
add_test(NAME windows_exe_resources
         COMMAND ${CMAKE_SOURCE_DIR}/tools/check-windows-exe.sh $<TARGET_FILE:talveros> ${PROJECT_VERSION})
add_test(NAME windows_dist
         COMMAND ${CMAKE_SOURCE_DIR}/tools/windows-dist.sh $<TARGET_FILE:talveros>
                 ${CMAKE_BINARY_DIR}/dist-test/talveros-windows.zip ${PROJECT_VERSION})
set_tests_properties(windows_exe_resources windows_dist PROPERTIES SKIP_RETURN_CODE 77)
