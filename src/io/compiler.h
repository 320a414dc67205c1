// Compiler-specific attributes behind names of our own, so that the code builds with any C++20
// compiler: GCC and Clang check printf-style format strings and inline where told to, others
// simply do without.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define TALVEROS_PRINTF_FORMAT(format_index, first_arg) \
  __attribute__((format(printf, format_index, first_arg)))
// For the few steps that run once per input byte, where a call would cost more than the step.
#define TALVEROS_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define TALVEROS_PRINTF_FORMAT(format_index, first_arg)
#define TALVEROS_ALWAYS_INLINE inline
#endif
