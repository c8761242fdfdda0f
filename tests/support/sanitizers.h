// Whether this test executable is built with a sanitizer: GCC tells it by
// __SANITIZE_*__, clang by __has_feature. Each is 1 or 0, for #if and for
// plain conditions alike.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QUORVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVANE_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef QUORVANE_ADDRESS_SANITIZER
#define QUORVANE_ADDRESS_SANITIZER 0
#endif

#if defined(__SANITIZE_THREAD__)
#define QUORVANE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORVANE_THREAD_SANITIZER 1
#endif
#endif
#ifndef QUORVANE_THREAD_SANITIZER
#define QUORVANE_THREAD_SANITIZER 0
#endif
