# The native Windows build (MinGW-w64, cross or under MSYS2): what it leaves out of the shared
# source list. Included from the top-level CMakeLists.txt on WIN32 after CORE_SOURCES is collected.

# Shared sources that still call POSIX functions themselves. They stay out of the Windows build
# until that work goes through the platform layer; while the program entry is among them, the
# Windows build makes the libraries and the tests, not talveros.exe.
set(TALVEROS_WIN32_BLOCKED
  src/app/settings_file.cc       # open/fsync/rename of the settings save
  src/platform/exit_signals.cc   # POSIX signals and the tty restore
  src/main.cc                    # isatty/_exit and the POSIX terminal
)

foreach(blocked IN LISTS TALVEROS_WIN32_BLOCKED)
  list(REMOVE_ITEM CORE_SOURCES ${CMAKE_SOURCE_DIR}/${blocked})
  if(blocked STREQUAL "src/main.cc")
    set(TALVEROS_PROGRAM OFF)
  endif()
endforeach()
if(TALVEROS_WIN32_BLOCKED)
  message(STATUS "Windows build without: ${TALVEROS_WIN32_BLOCKED}")
endif()

# Windows 10 and later: the console's VT mode and the newer console and file functions.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

# The spooler (default printer) for the printer names.
set(TALVEROS_PLATFORM_LIBS winspool)

# Without its entry the program cannot be linked: `talveros` then says why instead of being unknown.
if(NOT TALVEROS_PROGRAM)
  string(REPLACE ";" ", " blocked_text "${TALVEROS_WIN32_BLOCKED}")
  add_custom_target(talveros
    COMMAND ${CMAKE_COMMAND} -E echo "talveros.exe cannot be built for Windows yet: POSIX calls in ${blocked_text}"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()
