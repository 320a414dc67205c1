# The native Windows build (MinGW-w64, cross or under MSYS2): its definitions and system libraries.
# Included from the top-level CMakeLists.txt on WIN32; the sources are chosen there by name.

# Windows 10 and later: the console's VT mode and the newer console and file functions.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

# The spooler (default printer) for the printer names, SetupAPI for the port list.
set(TALVEROS_PLATFORM_LIBS winspool setupapi)
