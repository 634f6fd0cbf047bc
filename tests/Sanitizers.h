#pragma once
// PIXVALE_ASAN is defined when the tests are built with AddressSanitizer (GCC
// and Clang say so differently).
#if defined(__SANITIZE_ADDRESS__)
#define PIXVALE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXVALE_ASAN 1
#endif
#endif
