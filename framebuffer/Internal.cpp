// The helpers the sources of FramebufferObject share (see Internal.h), and the one test of
// whether the object may touch GL in the context current now.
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
ContextIdentity currentContext() {
    if (const GLXContext glx = glXGetCurrentContext(); glx != nullptr) {
        return {ContextIdentity::Api::glx, glx};
    }
    if (const EGLContext egl = eglGetCurrentContext(); egl != EGL_NO_CONTEXT) {
        return {ContextIdentity::Api::egl, egl};
    }
    return {};
}

bool contextIsCurrent() {
    return currentContext().api != ContextIdentity::Api::none;
}

} // namespace quorlith::detail

// Names are per context: in any other context the object's numbers name that context's objects,
// or nothing. A context sharing objects with the object's own is another context too.
bool FramebufferObject::inOwnContext(const char* operation) const {
    if (!ownsGlObjects() || quorlith::detail::currentContext() == ownContext) {
        return true;
    }
    if (!foreignContextReported) {
        quorlith::detail::printLine("ERROR: FramebufferObject::%s - called outside the OpenGL "
                                    "context the object was built in; such calls do nothing\n",
                                    operation);
        foreignContextReported = true;
    }
    return false;
}
