// Compiler-specific attributes behind names of our own, so that the code builds with any C++20
// compiler: GCC and Clang check printf-style format strings, others simply do without.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define TALVEROS_PRINTF_FORMAT(format_index, first_arg) \
  __attribute__((format(printf, format_index, first_arg)))
#else
#define TALVEROS_PRINTF_FORMAT(format_index, first_arg)
#endif
