// QUORLITH_EXPORT marks what the shared library (libquorlith_framebuffer.so) exports. The library
// is compiled with hidden visibility, so the classes, types and functions marked with it are all
// a program can link to; the internals stay inside the library and may change within a major
// version. In the static archive, and for a compiler without ELF visibility, it means nothing.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define QUORLITH_EXPORT __attribute__((visibility("default")))
#else
#define QUORLITH_EXPORT
#endif
