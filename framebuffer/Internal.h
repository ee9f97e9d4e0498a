// What the sources of FramebufferObject share and no caller sees: the console printer, the color
// format table that both the parse and the build read, and which context is current.
#pragma once

#include <quorlith/FramebufferObject.h>

namespace quorlith::detail {

// What each color format class writes into the configuration. The internal formats a texture
// attachment of each class tries depend on the kind of context: see ContextPath.h.
struct ColorFormatClass {
    GLenum format;
    GLenum internalFormat;
    GLenum type;
    GLenum filter;
};

constexpr ColorFormatClass colorFormatClasses[6] = {
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, GL_LINEAR},
    {GL_RGB, GL_RGB16F_ARB, GL_HALF_FLOAT_ARB, GL_LINEAR},
    {GL_RGB, GL_RGB32F_ARB, GL_FLOAT, GL_NEAREST},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR},
    {GL_RGBA, GL_RGBA16F_ARB, GL_HALF_FLOAT_ARB, GL_LINEAR},
    {GL_RGBA, GL_RGBA32F_ARB, GL_FLOAT, GL_NEAREST},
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
