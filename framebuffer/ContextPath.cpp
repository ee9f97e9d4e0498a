// The table of OpenGL calls for each kind of context, and the choice between them (see
// ContextPath.h).
#include "ContextPath.h"

#include "Internal.h"

namespace quorlith::detail {
namespace {

// Copies the primary color to the output. Enabled while rendering float color, where the
// fixed-function path may clamp or convert differently than an explicit program does.
constexpr char passThroughProgramText[] =
    "!!ARBfp1.0\nMOV result.color, fragment.color.primary;\nEND\n";

bool checkCompatibilityExtensions() {
    // Only a missing EXT_framebuffer_object stops the build; the others are reported.
    if (!GLEW_EXT_framebuffer_object) {
        printLine("ERROR: FramebufferObject - GL_EXT_framebuffer_object not supported!\n");
    }
    if (!GLEW_EXT_packed_depth_stencil) {
        printLine("ERROR: FramebufferObject - GL_EXT_packed_depth_stencil not supported!\n");
    }
    if (!GLEW_EXT_multi_draw_arrays) {
        printLine("ERROR: FramebufferObject - GLEW_EXT_multi_draw_arrays not supported!\n");
    }
    // Without these every build fails or floods GL errors for no reason the console would show:
    // texture attachments use rectangle textures, float color the pass-through program.
    if (!GLEW_ARB_texture_rectangle) {
        printLine("ERROR: FramebufferObject - GL_ARB_texture_rectangle not supported!\n");
    }
    if (!GLEW_ARB_fragment_program) {
        printLine("ERROR: FramebufferObject - GL_ARB_fragment_program not supported!\n");
    }
    return GLEW_EXT_framebuffer_object != GL_FALSE;
}

bool checkCompatibilityMultisampleExtensions() {
    if (!GLEW_EXT_framebuffer_multisample) {
        printLine("ERROR: FramebufferObject - GL_EXT_framebuffer_multisample not supported!\n");
    }
    if (!GLEW_EXT_framebuffer_blit) {
        printLine("ERROR: FramebufferObject - GL_EXT_framebuffer_blit not supported!\n");
    }
    return GLEW_EXT_framebuffer_multisample && GLEW_EXT_framebuffer_blit;
}

} // namespace

// GLEW's entry points are variables filled by glewInit, so each entry reads its pointer when it
// is called, not when the table is made.
const ContextPath compatibilityPath = {
    [](GLsizei count, GLuint* names) { glGenFramebuffersEXT(count, names); },
    [](GLsizei count, const GLuint* names) { glDeleteFramebuffersEXT(count, names); },
    [](GLenum target, GLuint name) { glBindFramebufferEXT(target, name); },
    [](GLenum target, GLenum attachmentPoint, GLenum textureTarget, GLuint texture, GLint level) {
        glFramebufferTexture2DEXT(target, attachmentPoint, textureTarget, texture, level);
    },
    [](GLenum target, GLenum attachmentPoint, GLenum renderbufferTarget, GLuint renderbuffer) {
        glFramebufferRenderbufferEXT(target, attachmentPoint, renderbufferTarget, renderbuffer);
    },
    [](GLenum target) { return glCheckFramebufferStatusEXT(target); },
    [](GLsizei count, GLuint* names) { glGenRenderbuffersEXT(count, names); },
    [](GLsizei count, const GLuint* names) { glDeleteRenderbuffersEXT(count, names); },
    [](GLenum target, GLuint name) { glBindRenderbufferEXT(target, name); },
    [](GLenum target, GLenum internalFormat, GLsizei width, GLsizei height) {
        glRenderbufferStorageEXT(target, internalFormat, width, height);
    },
    [](GLenum target, GLsizei samples, GLenum internalFormat, GLsizei width, GLsizei height) {
        glRenderbufferStorageMultisampleEXT(target, samples, internalFormat, width, height);
    },
    [](GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1,
       GLint dstY1, GLbitfield mask, GLenum filter) {
        glBlitFramebufferEXT(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
    },

    checkCompatibilityExtensions,
    checkCompatibilityMultisampleExtensions,
    [] { return GLEW_EXT_framebuffer_blit != GL_FALSE; },
    [] { return GLEW_ARB_pixel_buffer_object != GL_FALSE; },

    // The attribute stacks save and restore what the class changes.
    [](GLenum, SavedState&) { glPushAttrib(GL_TEXTURE_BIT); },
    [](GLenum, const SavedState&) { glPopAttrib(); },
    [](SavedState&) { glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT); },
    [](const SavedState&) { glPopClientAttrib(); },
    [](GLenum textureTarget) { glEnable(textureTarget); },
    [] { glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(GL_REPLACE)); },

    [](GLuint* name) {
        glGenProgramsARB(1, name);
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, *name);
        glProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                           static_cast<GLsizei>(sizeof passThroughProgramText - 1),
                           passThroughProgramText);
        return true;
    },
    [](GLuint name) {
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, name);
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
    },
    [] { glDisable(GL_FRAGMENT_PROGRAM_ARB); },
    [](const GLuint* name) { glDeleteProgramsARB(1, name); },
};

const ContextPath& contextPathForCurrentContext() {
    return compatibilityPath;
}

} // namespace quorlith::detail
