// What the sources of FramebufferObject share and no caller sees: the console printer, the color
// format table that both the parse and the build read, and which context is current.
#pragma once

#include <quorlith/FramebufferObject.h>

namespace quorlith::detail {

// What each color format class writes into the configuration, and the internal formats a texture
// attachment of that class tries until the framebuffer is complete. The float lists end with the
// ATI name of their first format, which has the same value: the first format is tried twice.
struct ColorFormatClass {
    GLenum format;
    GLenum internalFormat;
    GLenum type;
    GLenum filter;
    int fallbackCount;
    GLenum fallbackFormats[3];
};

constexpr ColorFormatClass colorFormatClasses[6] = {
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, GL_LINEAR, 1, {GL_RGB8}},
    {GL_RGB,
     GL_RGB16F_ARB,
     GL_HALF_FLOAT_ARB,
     GL_LINEAR,
     3,
     {GL_RGB16F_ARB, GL_FLOAT_RGB16_NV, GL_RGB_FLOAT16_ATI}},
    {GL_RGB,
     GL_RGB32F_ARB,
     GL_FLOAT,
     GL_NEAREST,
     3,
     {GL_RGB32F_ARB, GL_FLOAT_RGB32_NV, GL_RGB_FLOAT32_ATI}},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR, 1, {GL_RGBA8}},
    {GL_RGBA,
     GL_RGBA16F_ARB,
     GL_HALF_FLOAT_ARB,
     GL_LINEAR,
     3,
     {GL_RGBA16F_ARB, GL_FLOAT_RGBA16_NV, GL_RGBA_FLOAT16_ATI}},
    {GL_RGBA,
     GL_RGBA32F_ARB,
     GL_FLOAT,
     GL_NEAREST,
     3,
     {GL_RGBA32F_ARB, GL_FLOAT_RGBA32_NV, GL_RGBA_FLOAT32_ATI}},
};

// Class offsets within the rgb (0..2) and rgba (3..5) halves of the table.
constexpr int halfFloatOffset = 1;
constexpr int fullFloatOffset = 2;
constexpr int rgbaClassBase = 3;

/// Prints one line to standard output and flushes it, so that a pipe or a log keeps it even if
/// the process dies later.
void printLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Whether `text` occurs anywhere in `value`.
bool contains(const char* value, const char* text);

/// The context current on this thread, made current through GLX or EGL.
ContextIdentity currentContext();

/// Whether a context is current on this thread, made current through GLX or EGL.
bool contextIsCurrent();

} // namespace quorlith::detail
