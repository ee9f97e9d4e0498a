// The table of OpenGL calls for each kind of context, and the choice between them (see
// ContextPath.h).
#include "ContextPath.h"

#include "Internal.h"

#include <cstdio>
#include <iterator>

namespace quorlith::detail {
namespace {

// The float lists end with the ATI name of their first format, which has the same value: the
// first format is tried twice.
constexpr FallbackList compatibilityFallbackLists[6] = {
    {1, {GL_RGB8}},
    {3, {GL_RGB16F_ARB, GL_FLOAT_RGB16_NV, GL_RGB_FLOAT16_ATI}},
    {3, {GL_RGB32F_ARB, GL_FLOAT_RGB32_NV, GL_RGB_FLOAT32_ATI}},
    {1, {GL_RGBA8}},
    {3, {GL_RGBA16F_ARB, GL_FLOAT_RGBA16_NV, GL_RGBA_FLOAT16_ATI}},
    {3, {GL_RGBA32F_ARB, GL_FLOAT_RGBA32_NV, GL_RGBA_FLOAT32_ATI}},
};

// A core context knows only the ARB float formats (which are core), not the NV ones, and the
// ATI names repeat the ARB values: each class has the one sized format.
constexpr FallbackList coreFallbackLists[6] = {
    {1, {GL_RGB8}},  {1, {GL_RGB16F}},  {1, {GL_RGB32F}},
    {1, {GL_RGBA8}}, {1, {GL_RGBA16F}}, {1, {GL_RGBA32F}},
};

// The lists of the float formats that have NV_float_buffer names as well; the ARB formats of the
// color classes have their class's list.
constexpr FallbackList compatibilityEntryFallbackLists[] = {
    {2, {GL_R16F, GL_FLOAT_R16_NV}},
    {2, {GL_RG16F, GL_FLOAT_RG16_NV}},
    {2, {GL_R32F, GL_FLOAT_R32_NV}},
    {2, {GL_RG32F, GL_FLOAT_RG32_NV}},
};

FallbackList compatibilityFallbackListFor(GLenum internalFormat) {
    for (const FallbackList& list : compatibilityFallbackLists) {
        if (list.count > 1 && list.formats[0] == internalFormat) {
            return list;
        }
    }
    for (const FallbackList& list : compatibilityEntryFallbackLists) {
        if (list.formats[0] == internalFormat) {
            return list;
        }
    }
    return {1, {internalFormat}};
}

// The parameters a read sets with glPixelStorei, and where each is saved.
struct PackParameter {
    GLenum name;
    GLint SavedState::PackState::*saved;
};
constexpr PackParameter packParameters[] = {
    {GL_PACK_ALIGNMENT, &SavedState::PackState::alignment},
    {GL_PACK_ROW_LENGTH, &SavedState::PackState::rowLength},
    {GL_PACK_SKIP_ROWS, &SavedState::PackState::skipRows},
    {GL_PACK_SKIP_PIXELS, &SavedState::PackState::skipPixels},
    {GL_PACK_SWAP_BYTES, &SavedState::PackState::swapBytes},
};

GLenum textureBindingOf(GLenum textureTarget) {
    switch (textureTarget) {
    case GL_TEXTURE_2D:
        return GL_TEXTURE_BINDING_2D;
    case GL_TEXTURE_CUBE_MAP:
        return GL_TEXTURE_BINDING_CUBE_MAP;
    case GL_TEXTURE_2D_ARRAY:
        return GL_TEXTURE_BINDING_2D_ARRAY;
    case GL_TEXTURE_3D:
        return GL_TEXTURE_BINDING_3D;
    case GL_TEXTURE_CUBE_MAP_ARRAY:
        return GL_TEXTURE_BINDING_CUBE_MAP_ARRAY;
    default:
        return GL_TEXTURE_BINDING_RECTANGLE;
    }
}

// Copies the primary color to the output. Enabled while rendering float color, where the
// fixed-function path may clamp or convert differently than an explicit program does.
constexpr char passThroughProgramText[] =
    "!!ARBfp1.0\nMOV result.color, fragment.color.primary;\nEND\n";

bool checkCompatibilityExtensions(GLenum) {
    // Only a missing EXT_framebuffer_object stops the build; the others are reported.
    if (!GLEW_EXT_framebuffer_object) {
        printMessage(Message::missingFramebufferObject);
    }
    if (!GLEW_EXT_packed_depth_stencil) {
        printMessage(Message::missingPackedDepthStencil);
    }
    if (!GLEW_EXT_multi_draw_arrays) {
        printMessage(Message::missingMultiDrawArrays);
    }
    // Without these every build fails or floods GL errors for no reason the console would show:
    // texture attachments use rectangle textures, float color the pass-through program.
    if (!GLEW_ARB_texture_rectangle) {
        printMessage(Message::missingTextureRectangle);
    }
    if (!GLEW_ARB_fragment_program) {
        printMessage(Message::missingFragmentProgram);
    }
    return GLEW_EXT_framebuffer_object != GL_FALSE;
}

bool checkCompatibilityMultisampleExtensions() {
    if (!GLEW_EXT_framebuffer_multisample) {
        printMessage(Message::missingFramebufferMultisample);
    }
    if (!GLEW_EXT_framebuffer_blit) {
        printMessage(Message::missingFramebufferBlit);
    }
    return GLEW_EXT_framebuffer_multisample && GLEW_EXT_framebuffer_blit;
}

// Framebuffer objects, multisampling and blits are core from OpenGL 3.0 on, so no extension
// flag is read for them: in a core context GLEW's flags may be false although the functionality
// is there. What can be missing is an entry point GLEW did not load (glewExperimental unset).
bool checkCoreEntryPoints(GLenum textureTarget) {
    const bool loaded = glGenFramebuffers != nullptr && glDeleteFramebuffers != nullptr &&
                        glBindFramebuffer != nullptr && glFramebufferTexture2D != nullptr &&
                        glFramebufferRenderbuffer != nullptr &&
                        glCheckFramebufferStatus != nullptr && glGenRenderbuffers != nullptr &&
                        glDeleteRenderbuffers != nullptr && glBindRenderbuffer != nullptr &&
                        glRenderbufferStorage != nullptr &&
                        glRenderbufferStorageMultisample != nullptr &&
                        glBlitFramebuffer != nullptr && glBindBuffer != nullptr;
    if (!loaded) {
        printMessage(Message::missingCoreFramebuffer);
    }
    // Rectangle textures are core from OpenGL 3.1: a forward-compatible 3.0 context has them only
    // as the extension. Reported, and the build goes on, as in a compatibility context.
    if (textureTarget == GL_TEXTURE_RECTANGLE && !GLEW_VERSION_3_1 && !GLEW_ARB_texture_rectangle) {
        printMessage(Message::missingTextureRectangle);
    }
    return loaded;
}

} // namespace

// GLEW's entry points are variables filled by glewInit, so each entry reads its pointer when it
// is called, not when the table is made.
const ContextPath compatibilityPath = {
    compatibilityFallbackLists,
    // The parse's depth upload format and type; the internal format is EXT_packed_depth_stencil's
    // unsized one.
    {GL_DEPTH_STENCIL_EXT, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE},
    compatibilityFallbackListFor,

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
    [](GLuint name) { glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, name); },
    [](SavedState&) { glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT); },
    [](const SavedState&) { glPopClientAttrib(); },
    [](GLenum textureTarget) {
        if (hasFixedFunctionEnable(textureTarget)) {
            glEnable(textureTarget);
        }
    },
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

    // The entry points of OpenGL 3.0 and 3.2 where the context has them, else those of the
    // extensions that brought them (EXT_texture_array, EXT_geometry_shader4).
    [](GLenum target, GLenum attachmentPoint, GLuint texture, GLint level, GLint layer) {
        if (glFramebufferTextureLayer != nullptr) {
            glFramebufferTextureLayer(target, attachmentPoint, texture, level, layer);
        } else {
            glFramebufferTextureLayerEXT(target, attachmentPoint, texture, level, layer);
        }
    },
    [](GLenum target, GLenum attachmentPoint, GLuint texture, GLint level) {
        if (glFramebufferTexture != nullptr) {
            glFramebufferTexture(target, attachmentPoint, texture, level);
        } else {
            glFramebufferTextureEXT(target, attachmentPoint, texture, level);
        }
    },
    [](GLenum textureTarget) { glGenerateMipmapEXT(textureTarget); },

    // ARB_sync's entry points have no suffix; the buffers are ARB_vertex_buffer_object's.
    [] {
        return GLEW_ARB_pixel_buffer_object && GLEW_ARB_sync && glGenBuffersARB != nullptr &&
               glFenceSync != nullptr && glClientWaitSync != nullptr && glDeleteSync != nullptr;
    },
    [](GLsizei count, GLuint* names) { glGenBuffersARB(count, names); },
    [](GLsizei count, const GLuint* names) { glDeleteBuffersARB(count, names); },
    [](GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
        glBufferDataARB(target, size, data, usage);
    },
    [](GLenum target, GLintptr offset, GLsizeiptr size, void* data) {
        glGetBufferSubDataARB(target, offset, size, data);
    },
};

const ContextPath corePath = {
    coreFallbackLists,
    // Core wants the sized packed format, and an upload format and type that match it.
    {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
    // Core knows only the ARB float formats: every entry has its one format.
    [](GLenum internalFormat) {
        return FallbackList{1, {internalFormat}};
    },

    [](GLsizei count, GLuint* names) { glGenFramebuffers(count, names); },
    [](GLsizei count, const GLuint* names) { glDeleteFramebuffers(count, names); },
    [](GLenum target, GLuint name) { glBindFramebuffer(target, name); },
    [](GLenum target, GLenum attachmentPoint, GLenum textureTarget, GLuint texture, GLint level) {
        glFramebufferTexture2D(target, attachmentPoint, textureTarget, texture, level);
    },
    [](GLenum target, GLenum attachmentPoint, GLenum renderbufferTarget, GLuint renderbuffer) {
        glFramebufferRenderbuffer(target, attachmentPoint, renderbufferTarget, renderbuffer);
    },
    [](GLenum target) { return glCheckFramebufferStatus(target); },
    [](GLsizei count, GLuint* names) { glGenRenderbuffers(count, names); },
    [](GLsizei count, const GLuint* names) { glDeleteRenderbuffers(count, names); },
    [](GLenum target, GLuint name) { glBindRenderbuffer(target, name); },
    [](GLenum target, GLenum internalFormat, GLsizei width, GLsizei height) {
        glRenderbufferStorage(target, internalFormat, width, height);
    },
    [](GLenum target, GLsizei samples, GLenum internalFormat, GLsizei width, GLsizei height) {
        glRenderbufferStorageMultisample(target, samples, internalFormat, width, height);
    },
    [](GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1,
       GLint dstY1, GLbitfield mask, GLenum filter) {
        glBlitFramebuffer(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
    },

    checkCoreEntryPoints,
    [] { return true; }, // checked with the other framebuffer entry points
    [] { return true; },
    [] { return true; },

    // No attribute stacks: what a build or a read changes is queried first and set back after.
    // A build changes only the binding of its texture target on the active unit.
    [](GLenum textureTarget, SavedState& saved) {
        glGetIntegerv(textureBindingOf(textureTarget), &saved.textureBinding);
    },
    [](GLenum textureTarget, const SavedState& saved) {
        glBindTexture(textureTarget, static_cast<GLuint>(saved.textureBinding));
    },
    [](GLuint name) { glBindBuffer(GL_PIXEL_PACK_BUFFER, name); },
    [](SavedState& saved) {
        for (const PackParameter& parameter : packParameters) {
            glGetIntegerv(parameter.name, &(saved.pack.*parameter.saved));
        }
    },
    [](const SavedState& saved) {
        for (const PackParameter& parameter : packParameters) {
            glPixelStorei(parameter.name, saved.pack.*parameter.saved);
        }
    },
    // Shaders sample textures without being told to; there is no texture environment.
    [](GLenum) {},
    [] {},

    // A core context does not clamp the color a shader writes, so there is nothing to pass
    // through: the caller's own program writes float color as it is.
    [](GLuint*) { return false; },
    [](GLuint) {},
    [] {},
    [](const GLuint*) {},

    [](GLenum target, GLenum attachmentPoint, GLuint texture, GLint level, GLint layer) {
        glFramebufferTextureLayer(target, attachmentPoint, texture, level, layer);
    },
    [](GLenum target, GLenum attachmentPoint, GLuint texture, GLint level) {
        glFramebufferTexture(target, attachmentPoint, texture, level);
    },
    [](GLenum textureTarget) { glGenerateMipmap(textureTarget); },

    // Buffers are core from 1.5 and fences from 3.2; a forward-compatible 3.0 or 3.1 context
    // has fences only as ARB_sync.
    [] {
        return (GLEW_VERSION_3_2 || GLEW_ARB_sync) && glGenBuffers != nullptr &&
               glFenceSync != nullptr && glClientWaitSync != nullptr && glDeleteSync != nullptr;
    },
    [](GLsizei count, GLuint* names) { glGenBuffers(count, names); },
    [](GLsizei count, const GLuint* names) { glDeleteBuffers(count, names); },
    [](GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
        glBufferData(target, size, data, usage);
    },
    [](GLenum target, GLintptr offset, GLsizeiptr size, void* data) {
        glGetBufferSubData(target, offset, size, data);
    },
};

bool hasFixedFunctionEnable(GLenum textureTarget) {
    return textureTarget != GL_TEXTURE_2D_ARRAY && textureTarget != GL_TEXTURE_CUBE_MAP_ARRAY;
}

ContextKind contextKindOfCurrentContext() {
    // "major.minor" leads the version string of every desktop GL.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    if (version == nullptr || std::sscanf(version, "%d.%d", &major, &minor) != 2) {
        return ContextKind::compatibility;
    }
    bool core = false;
    if (major >= 3) {
        GLint flags = 0;
        glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
        core = (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) != 0;
    }
    if (major > 3 || (major == 3 && minor >= 2)) {
        GLint profile = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        core = core || (profile & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    }
    return core ? ContextKind::core : ContextKind::compatibility;
}

const ContextPath& contextPathForCurrentContext() {
    return contextKindOfCurrentContext() == ContextKind::core ? corePath : compatibilityPath;
}

} // namespace quorlith::detail
