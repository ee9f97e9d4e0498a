// The loader's answers (see Loader.h): GLEW's flags and pointers, or epoxy's queries.
#include "Loader.h"

#if !defined(QUORLITH_FRAMEBUFFER_EPOXY)
#include <GL/glu.h>
#endif

namespace quorlith::detail {

#if defined(QUORLITH_FRAMEBUFFER_EPOXY)

bool hasCoreFramebufferEntryPoints() {
    return epoxy_gl_version() >= 30 || epoxy_has_gl_extension("GL_ARB_framebuffer_object");
}

bool hasRectangleTexturesInCore() {
    return epoxy_gl_version() >= 31;
}

bool hasCoreSync() {
    return epoxy_gl_version() >= 32 || epoxy_has_gl_extension("GL_ARB_sync");
}

// epoxy_gl_version counts ES versions alike: ES 3.0 is 30.
bool hasClearBufferEntryPoints() {
    return epoxy_gl_version() >= 30;
}

// Only the core names are counted: whether epoxy would resolve the core name of a missing entry
// point to an extension's is not something to find out by aborting.
bool hasLayerAttachmentEntryPoint() {
    return epoxy_gl_version() >= 30 ||
           (epoxy_is_desktop_gl() && epoxy_has_gl_extension("GL_ARB_framebuffer_object"));
}

bool hasLayeredAttachmentEntryPoint() {
    return epoxy_gl_version() >= 32;
}

const char* errorText(GLenum error) {
    struct Text {
        GLenum error;
        const char* text;
    };
    // GLU's own words, so that an error line reads the same whichever loader the program uses.
    constexpr Text texts[] = {
        {GL_NO_ERROR, "no error"},
        {GL_INVALID_ENUM, "invalid enumerant"},
        {GL_INVALID_VALUE, "invalid value"},
        {GL_INVALID_OPERATION, "invalid operation"},
        {GL_STACK_OVERFLOW, "stack overflow"},
        {GL_STACK_UNDERFLOW, "stack underflow"},
        {GL_OUT_OF_MEMORY, "out of memory"},
        {GL_INVALID_FRAMEBUFFER_OPERATION, "invalid framebuffer operation"},
    };
    for (const Text& entry : texts) {
        if (entry.error == error) {
            return entry.text;
        }
    }
    return "unknown error";
}

#else

// GLEW loads entry points, not extensions, when glewExperimental is unset: what can be missing
// is a pointer.
bool hasCoreFramebufferEntryPoints() {
    return glGenFramebuffers != nullptr && glDeleteFramebuffers != nullptr &&
           glBindFramebuffer != nullptr && glFramebufferTexture2D != nullptr &&
           glFramebufferRenderbuffer != nullptr && glCheckFramebufferStatus != nullptr &&
           glGenRenderbuffers != nullptr && glDeleteRenderbuffers != nullptr &&
           glBindRenderbuffer != nullptr && glRenderbufferStorage != nullptr &&
           glRenderbufferStorageMultisample != nullptr && glBlitFramebuffer != nullptr &&
           glBindBuffer != nullptr;
}

bool hasRectangleTexturesInCore() {
    return GLEW_VERSION_3_1 != GL_FALSE;
}

bool hasCoreSync() {
    return GLEW_VERSION_3_2 || GLEW_ARB_sync;
}

bool hasClearBufferEntryPoints() {
    return glClearBufferfv != nullptr && glClearBufferiv != nullptr &&
           glClearBufferuiv != nullptr && glDrawBuffers != nullptr;
}

bool hasLayerAttachmentEntryPoint() {
    return glFramebufferTextureLayer != nullptr || glFramebufferTextureLayerEXT != nullptr;
}

bool hasLayeredAttachmentEntryPoint() {
    return glFramebufferTexture != nullptr || glFramebufferTextureEXT != nullptr;
}

const char* errorText(GLenum error) {
    return reinterpret_cast<const char*>(gluErrorString(error));
}

#endif

} // namespace quorlith::detail
