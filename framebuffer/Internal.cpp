// The helpers the sources of FramebufferObject share (see Internal.h).
#include "Internal.h"

#include <EGL/egl.h>
#include <GL/glx.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace quorlith::detail {

void printLine(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

bool contains(const char* value, const char* text) {
    return std::strstr(value, text) != nullptr;
}

// A context is made current through GLX by windowed programs and through EGL by headless ones
// (its surfaceless platform); GLX is asked first, so a GLX program never loads EGL's state.
bool contextIsCurrent() {
    return glXGetCurrentContext() != nullptr || eglGetCurrentContext() != EGL_NO_CONTEXT;
}

} // namespace quorlith::detail
