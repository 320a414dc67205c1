# The native Windows build (MinGW-w64, cross or under MSYS2): its definitions and system libraries.
# Included from the top-level CMakeLists.txt on WIN32; the sources are chosen there by name.

# Windows 10 and later: the console's VT mode and the newer console and file functions.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

# The spooler (default printer) for the printer names, SetupAPI for the port list, Winsock for
# the network ports.
set(TALVEROS_PLATFORM_LIBS winspool setupapi ws2_32)

# The program's resources (windres): the version information Explorer shows and the application
# manifest. The copyright year is the banner's.
enable_language(RC)
set(TALVEROS_YEAR 2026)
set(TALVEROS_MANIFEST ${CMAKE_SOURCE_DIR}/src/platform/talveros_win32.manifest)
configure_file(${CMAKE_SOURCE_DIR}/src/platform/talveros_win32.rc.in ${CMAKE_BINARY_DIR}/talveros_win32.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/talveros_win32.rc PROPERTIES OBJECT_DEPENDS ${TALVEROS_MANIFEST})
set(TALVEROS_PROGRAM_RESOURCES ${CMAKE_BINARY_DIR}/talveros_win32.rc)
