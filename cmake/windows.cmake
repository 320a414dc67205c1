# The native Windows build (MinGW-w64, cross or under MSYS2): what it leaves out of the shared
# source list. Included from the top-level CMakeLists.txt on WIN32 after CORE_SOURCES is collected.

# Shared sources that still call POSIX functions themselves. They stay out of the Windows build
# until that work goes through the platform layer; while any is missing, the Windows build makes
# the libraries and the tests, not talveros.exe (the program entry is then only compiled).
set(TALVEROS_WIN32_BLOCKED
)

foreach(blocked IN LISTS TALVEROS_WIN32_BLOCKED)
  list(REMOVE_ITEM CORE_SOURCES ${CMAKE_SOURCE_DIR}/${blocked})
endforeach()
if(TALVEROS_WIN32_BLOCKED)
  message(STATUS "Windows build without: ${TALVEROS_WIN32_BLOCKED}")
  set(TALVEROS_PROGRAM OFF)
endif()

# Windows 10 and later: the console's VT mode and the newer console and file functions.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

# The spooler (default printer) for the printer names, SetupAPI for the port list, Winsock for
# the network ports.
set(TALVEROS_PLATFORM_LIBS winspool setupapi ws2_32)

# Without its entry the program cannot be linked: `talveros` then says why instead of being unknown.
if(NOT TALVEROS_PROGRAM)
  # The program entry itself must stay free of POSIX: it is compiled even while it cannot be linked.
  add_library(talveros_entry OBJECT src/main.cc)
  target_include_directories(talveros_entry PRIVATE ${CMAKE_SOURCE_DIR}/src)
  string(REPLACE ";" ", " blocked_text "${TALVEROS_WIN32_BLOCKED}")
  add_custom_target(talveros
    COMMAND ${CMAKE_COMMAND} -E echo "talveros.exe cannot be built for Windows yet: POSIX calls in ${blocked_text}"
    COMMAND ${CMAKE_COMMAND} -E false)
  add_dependencies(talveros talveros_entry)
endif()

# The program's resources (windres): the version information Explorer shows and the application
# manifest. The copyright year is the banner's.
enable_language(RC)
set(TALVEROS_YEAR 2026)
set(TALVEROS_MANIFEST ${CMAKE_SOURCE_DIR}/src/platform/talveros_win32.manifest)
configure_file(${CMAKE_SOURCE_DIR}/src/platform/talveros_win32.rc.in ${CMAKE_BINARY_DIR}/talveros_win32.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/talveros_win32.rc PROPERTIES OBJECT_DEPENDS ${TALVEROS_MANIFEST})
set(TALVEROS_PROGRAM_RESOURCES ${CMAKE_BINARY_DIR}/talveros_win32.rc)
