// The table of OpenGL calls for each kind of context, and the choice between them (see
// ContextPath.h).
#include "ContextPath.h"

#include "Internal.h"
#include "Loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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
    GLint tight; ///< the value a read uses
};
constexpr PackParameter packParameters[] = {
    {GL_PACK_ALIGNMENT, &SavedState::PackState::alignment, 1},
    {GL_PACK_ROW_LENGTH, &SavedState::PackState::rowLength, 0},
    {GL_PACK_SKIP_ROWS, &SavedState::PackState::skipRows, 0},
    {GL_PACK_SKIP_PIXELS, &SavedState::PackState::skipPixels, 0},
    {GL_PACK_SWAP_BYTES, &SavedState::PackState::swapBytes, GL_FALSE},
};

// OpenGL ES has no byte swapping: the same without GL_PACK_SWAP_BYTES.
constexpr PackParameter esPackParameters[] = {
    {GL_PACK_ALIGNMENT, &SavedState::PackState::alignment, 1},
    {GL_PACK_ROW_LENGTH, &SavedState::PackState::rowLength, 0},
    {GL_PACK_SKIP_ROWS, &SavedState::PackState::skipRows, 0},
    {GL_PACK_SKIP_PIXELS, &SavedState::PackState::skipPixels, 0},
};

// Where the caller's pixel-pack parameters were saved one by one, a read sets only those that
// differ from its own and puts back only those: most callers keep the defaults, and the five
// sets and five restores would be most of a small read's calls.
template <std::size_t count>
void setChangedPackParameters(const PackParameter (&parameters)[count], const SavedState& saved) {
    for (const PackParameter& parameter : parameters) {
        if (saved.pack.*parameter.saved != parameter.tight) {
            glPixelStorei(parameter.name, parameter.tight);
        }
    }
}
template <std::size_t count>
void restoreChangedPackParameters(const PackParameter (&parameters)[count],
                                  const SavedState& saved) {
    for (const PackParameter& parameter : parameters) {
        if (saved.pack.*parameter.saved != parameter.tight) {
            glPixelStorei(parameter.name, saved.pack.*parameter.saved);
        }
    }
}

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
    if (!QUORLITH_GL_HAS(EXT_framebuffer_object)) {
        printMessage(Message::missingFramebufferObject);
    }
    if (!QUORLITH_GL_HAS(EXT_packed_depth_stencil)) {
        printMessage(Message::missingPackedDepthStencil);
    }
    if (!QUORLITH_GL_HAS(EXT_multi_draw_arrays)) {
        printMessage(Message::missingMultiDrawArrays);
    }
    // Without these every build fails or floods GL errors for no reason the console would show:
    // texture attachments use rectangle textures, float color the pass-through program.
    if (!QUORLITH_GL_HAS(ARB_texture_rectangle)) {
        printMessage(Message::missingTextureRectangle);
    }
    if (!QUORLITH_GL_HAS(ARB_fragment_program)) {
        printMessage(Message::missingFragmentProgram);
    }
    return QUORLITH_GL_HAS(EXT_framebuffer_object);
}

bool checkCompatibilityMultisampleExtensions() {
    if (!QUORLITH_GL_HAS(EXT_framebuffer_multisample)) {
        printMessage(Message::missingFramebufferMultisample);
    }
    if (!QUORLITH_GL_HAS(EXT_framebuffer_blit)) {
        printMessage(Message::missingFramebufferBlit);
    }
    return QUORLITH_GL_HAS(EXT_framebuffer_multisample) && QUORLITH_GL_HAS(EXT_framebuffer_blit);
}

// Framebuffer objects, multisampling and blits are core from OpenGL 3.0 on, so no extension
// flag is read for them: in a core context GLEW's flags may be false although the functionality
// is there. What can be missing is an entry point the loader did not load (GLEW's
// glewExperimental unset), or a context older than 3.0 without ARB_framebuffer_object.
bool checkCoreEntryPoints(GLenum textureTarget) {
    const bool loaded = hasCoreFramebufferEntryPoints();
    if (!loaded) {
        printMessage(Message::missingCoreFramebuffer);
    }
    // Rectangle textures are core from OpenGL 3.1: a forward-compatible 3.0 context has them only
    // as the extension. Reported, and the build goes on, as in a compatibility context.
    if (textureTarget == GL_TEXTURE_RECTANGLE && !hasRectangleTexturesInCore() &&
        !QUORLITH_GL_HAS(ARB_texture_rectangle)) {
        printMessage(Message::missingTextureRectangle);
    }
    return loaded;
}

// "major.minor" leads the version string of every desktop GL; 0 when it does not.
int desktopMajorVersion() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    if (version == nullptr || std::sscanf(version, "%d.", &major) != 1) {
        return 0;
    }
    return major;
}

// The rules every desktop context shares: formats as asked, every read allowed, one draw buffer
// selected with glDrawBuffer.
// Cube-map arrays are OpenGL 4.0's, and ARB_texture_cube_map_array's before: a GL with neither
// takes GL_TEXTURE_CUBE_MAP_ARRAY for an invalid enumerant in every call. Only a build on them
// asks, so every other build makes the calls it always made; and the version is read from the
// GL, since GLEW's GLEW_VERSION_4_0 cannot tell: with glewExperimental (which a core context
// needs) GLEW sets it whenever 4.0's entry points resolve, and Mesa resolves every name.
void learnDesktopFeatures(GLenum textureTarget, ContextFeatures& features) {
    features = ContextFeatures{};
    features.layerAttachments = hasLayerAttachmentEntryPoint();
    features.layeredAttachments = hasLayeredAttachmentEntryPoint();
    features.cubeMapArrays =
        textureTarget == GL_TEXTURE_CUBE_MAP_ARRAY &&
        (QUORLITH_GL_HAS(ARB_texture_cube_map_array) || desktopMajorVersion() >= 4);
}
void keepColorFormat(const ContextFeatures&, ColorFormatChoice&) {}
void keepListedColorFormats(const ContextFeatures&, int, quorlith::ColorFormat*) {}
void keepDepthFormat(GLenum&, GLenum&) {}
// Within the attribute stack's save: all five, whatever the caller had.
void setDesktopTightPacking(const SavedState&) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
}
bool allowEveryRead(GLenum, GLenum, GLenum, GLenum) {
    return true;
}
bool allowDepthReads(const ContextFeatures&) {
    return true;
}
void saveDrawBuffer(int, SavedState& saved) {
    glGetIntegerv(GL_DRAW_BUFFER, &saved.drawBuffers[0]);
}
int selectOneDrawBuffer(int index) {
    glDrawBuffer(FramebufferObject::colorAttachmentEnum(index));
    return 0;
}
void restoreDrawBuffer(int, const SavedState& saved) {
    glDrawBuffer(static_cast<GLenum>(saved.drawBuffers[0]));
}
void selectNoDesktopDrawBuffer() {
    glDrawBuffer(GL_NONE);
}
GLint queryMaxIntegerSamples(const ContextFeatures&) {
    GLint samples = 0;
    glGetIntegerv(GL_MAX_INTEGER_SAMPLES, &samples);
    return samples;
}

} // namespace

// The loaders' entry points are variables (GLEW's filled by glewInit, epoxy's on first use), so
// each entry reads its pointer when it is called, not when the table is made.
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
    [] { return QUORLITH_GL_HAS(EXT_framebuffer_blit); },
    [] { return QUORLITH_GL_HAS(ARB_pixel_buffer_object); },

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
        return QUORLITH_GL_HAS(ARB_pixel_buffer_object) && QUORLITH_GL_HAS(ARB_sync) &&
               glGenBuffersARB != nullptr && glFenceSync != nullptr &&
               glClientWaitSync != nullptr && glDeleteSync != nullptr;
    },
    [](GLsizei count, GLuint* names) { glGenBuffersARB(count, names); },
    [](GLsizei count, const GLuint* names) { glDeleteBuffersARB(count, names); },
    [](GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
        glBufferDataARB(target, size, data, usage);
    },
    [](GLenum target, GLintptr offset, GLsizeiptr size, void* data) {
        glGetBufferSubDataARB(target, offset, size, data);
    },
    true,
    true,
    true,
    false,
    learnDesktopFeatures,
    keepColorFormat,
    keepListedColorFormats,
    keepDepthFormat,
    setDesktopTightPacking,
    allowEveryRead,
    allowDepthReads,
    saveDrawBuffer,
    selectOneDrawBuffer,
    restoreDrawBuffer,
    selectNoDesktopDrawBuffer,
    queryMaxIntegerSamples,
    "this GL cannot attach every layer at once (OpenGL 3.2)",
    Message::missingDesktopCubeMapArray,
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
    [](const SavedState& saved) { restoreChangedPackParameters(packParameters, saved); },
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
        return hasCoreSync() && glGenBuffers != nullptr && glFenceSync != nullptr &&
               glClientWaitSync != nullptr && glDeleteSync != nullptr;
    },
    [](GLsizei count, GLuint* names) { glGenBuffers(count, names); },
    [](GLsizei count, const GLuint* names) { glDeleteBuffers(count, names); },
    [](GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
        glBufferData(target, size, data, usage);
    },
    [](GLenum target, GLintptr offset, GLsizeiptr size, void* data) {
        glGetBufferSubData(target, offset, size, data);
    },
    true,
    true,
    true,
    true,
    learnDesktopFeatures,
    keepColorFormat,
    keepListedColorFormats,
    keepDepthFormat,
    [](const SavedState& saved) { setChangedPackParameters(packParameters, saved); },
    allowEveryRead,
    allowDepthReads,
    saveDrawBuffer,
    selectOneDrawBuffer,
    restoreDrawBuffer,
    selectNoDesktopDrawBuffer,
    queryMaxIntegerSamples,
    "this GL cannot attach every layer at once (OpenGL 3.2)",
    Message::missingDesktopCubeMapArray,
};

bool hasFixedFunctionEnable(GLenum textureTarget) {
    return textureTarget != GL_TEXTURE_2D_ARRAY && textureTarget != GL_TEXTURE_CUBE_MAP_ARRAY;
}

// ---------------------------------------------------------------------------------------------
// OpenGL ES 3

namespace {

// "OpenGL ES major.minor" leads the version string of every ES context; 0 when it does not.
int esVersionOfCurrentContext() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    if (version == nullptr || std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) != 2) {
        return 0;
    }
    return major * 10 + minor;
}

// Whether `extension` is one of the space-separated names of `list`.
bool listNames(const char* list, const char* extension) {
    const std::size_t length = std::strlen(extension);
    for (const char* at = std::strstr(list, extension); at != nullptr;
         at = std::strstr(at + length, extension)) {
        const bool starts = at == list || at[-1] == ' ';
        if (starts && (at[length] == ' ' || at[length] == '\0')) {
            return true;
        }
    }
    return false;
}

// Framebuffer objects, multisampling and blits are all in ES 3.0; ES 2 has too little of them
// (no multisample renderbuffers, blits or draw buffers) to build anything the class describes.
bool checkEsEntryPoints(GLenum) {
    const bool loaded = esVersionOfCurrentContext() >= 30 && hasCoreFramebufferEntryPoints();
    if (!loaded) {
        printMessage(Message::missingOpenGLES3);
    }
    return loaded;
}

// The extensions are asked of the GL itself (GLEW keeps no flag for some of ES's), in the one
// string ES still has: a build asks every time, and asking glGetStringi name by name costs a
// walk of the whole list per name on Mesa.
void learnEsFeatures(GLenum, ContextFeatures& features) {
    features = ContextFeatures{};
    features.esVersion = esVersionOfCurrentContext();
    const auto* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (list == nullptr) {
        return;
    }
    features.colorBufferFloat = listNames(list, "GL_EXT_color_buffer_float");
    features.colorBufferHalfFloat = listNames(list, "GL_EXT_color_buffer_half_float");
    features.readDepth = listNames(list, "GL_NV_read_depth");
    features.textureNorm16 = listNames(list, "GL_EXT_texture_norm16");
    features.layerAttachments = hasLayerAttachmentEntryPoint();
    // Layered attachments come with ES 3.2's geometry shaders.
    features.layeredAttachments = features.esVersion >= 32 && hasLayeredAttachmentEntryPoint();
    features.cubeMapArrays = features.esVersion >= 32 ||
                             listNames(list, "GL_OES_texture_cube_map_array") ||
                             listNames(list, "GL_EXT_texture_cube_map_array");
}

// ES renders into sized formats only, and into float ones only by extension:
// EXT_color_buffer_float makes RGBA16F and RGBA32F renderable (never RGB32F),
// EXT_color_buffer_half_float RGBA16F and RGB16F. A class ES cannot render as asked is made with
// alpha, said in a WARNING line; a missing extension is said as in a compatibility context, and
// the status line follows.
void chooseEsColorFormat(const ContextFeatures& features, ColorFormatChoice& choice) {
    const bool withAlpha = choice.format == GL_RGBA;
    if (choice.type == GL_UNSIGNED_BYTE) {
        // The unsized names are no renderbuffer formats in ES.
        if (choice.internalFormat == GL_RGBA || choice.internalFormat == GL_RGB) {
            choice.internalFormat = withAlpha ? GL_RGBA8 : GL_RGB8;
        }
        return;
    }
    const bool half = choice.type == GL_HALF_FLOAT;
    if (half && !features.colorBufferFloat && !features.colorBufferHalfFloat) {
        printMessage(Message::missingColorBufferHalfFloat);
    } else if (!half && !features.colorBufferFloat) {
        printMessage(Message::missingColorBufferFloat);
    }
    const bool rgbRenderable = half && features.colorBufferHalfFloat;
    if (!withAlpha && !rgbRenderable) {
        printMessage(Message::esColorWithAlpha, half ? "GL_RGB16F" : "GL_RGB32F",
                     half ? "GL_RGBA16F" : "GL_RGBA32F");
    }
    const bool alpha = withAlpha || !rgbRenderable;
    choice.format = alpha ? GL_RGBA : GL_RGB;
    choice.internalFormat =
        half ? (alpha ? GL_RGBA16F : GL_RGB16F) : (alpha ? GL_RGBA32F : GL_RGB32F);
    choice.type = half ? GL_HALF_FLOAT : GL_FLOAT;
}

// What a "colors" entry ES cannot render into is made as: RGB float with alpha (RGB32F is never
// renderable, RGB16F only with EXT_color_buffer_half_float), 16-bit normalized color without
// EXT_texture_norm16 (which ES does not even know as a format) in 8 bits.
struct EsSubstitute {
    GLenum asked;
    const char* askedName;
    GLenum made;
    const char* madeName;
    GLenum format;
    GLenum type;
};
constexpr EsSubstitute esSubstitutes[] = {
    {GL_RGB32F, "GL_RGB32F", GL_RGBA32F, "GL_RGBA32F", GL_RGBA, GL_FLOAT},
    {GL_RGB16F, "GL_RGB16F", GL_RGBA16F, "GL_RGBA16F", GL_RGBA, GL_HALF_FLOAT},
    {GL_R16, "GL_R16", GL_R8, "GL_R8", GL_RED, GL_UNSIGNED_BYTE},
    {GL_RG16, "GL_RG16", GL_RG8, "GL_RG8", GL_RG, GL_UNSIGNED_BYTE},
    {GL_RGBA16, "GL_RGBA16", GL_RGBA8, "GL_RGBA8", GL_RGBA, GL_UNSIGNED_BYTE},
};

bool esRendersInto(const ContextFeatures& features, GLenum internalFormat) {
    switch (internalFormat) {
    case GL_RGB32F:
        return false;
    case GL_RGB16F:
        return features.colorBufferHalfFloat;
    case GL_R16:
    case GL_RG16:
    case GL_RGBA16:
        return features.textureNorm16;
    default:
        return true;
    }
}

// The extension float color needs is said once for the layout, before the entries: as for
// "rgb=32t", the build goes on, and the status line follows where the GL cannot make it either.
// Then each entry ES cannot render into is made as its substitute, one line each. No substitute
// changes whether an entry is float, or half float.
void chooseEsListedColorFormats(const ContextFeatures& features, int count,
                                quorlith::ColorFormat* formats) {
    bool needsFloat = false;
    bool needsHalfFloat = false;
    for (int index = 0; index < count; ++index) {
        if (formats[index].isFloat()) {
            // Half-float formats are renderable with either extension, the others (R11F_G11F_B10F
            // among them) with EXT_color_buffer_float only.
            const bool half = formats[index].type == GL_HALF_FLOAT;
            needsHalfFloat = needsHalfFloat ||
                             (half && !features.colorBufferFloat && !features.colorBufferHalfFloat);
            needsFloat = needsFloat || (!half && !features.colorBufferFloat);
        }
    }
    if (needsFloat) {
        printMessage(Message::missingColorBufferFloat);
    }
    if (needsHalfFloat) {
        printMessage(Message::missingColorBufferHalfFloat);
    }
    for (int index = 0; index < count; ++index) {
        quorlith::ColorFormat& format = formats[index];
        for (const EsSubstitute& substitute : esSubstitutes) {
            if (substitute.asked == format.internalFormat &&
                !esRendersInto(features, format.internalFormat)) {
                printMessage(Message::esColorEntryMadeAs, substitute.askedName, index,
                             substitute.madeName);
                format.internalFormat = substitute.made;
                format.format = substitute.format;
                format.type = substitute.type;
                break;
            }
        }
    }
}

// ES uploads depth only from UNSIGNED_SHORT, UNSIGNED_INT or FLOAT data, each fitting its format,
// and has no 32-bit integer depth: "depth=32" becomes the float one. A packed depth-stencil
// format ("depthstencil") keeps the packed type it was named with, the only one ES takes for it.
void chooseEsDepthFormat(GLenum& internalFormat, GLenum& type) {
    if (internalFormat == GL_DEPTH24_STENCIL8 || internalFormat == GL_DEPTH32F_STENCIL8) {
        return;
    }
    if (internalFormat == GL_DEPTH_COMPONENT32) {
        printMessage(Message::esFloatDepth);
        internalFormat = GL_DEPTH_COMPONENT32F;
    }
    type = internalFormat == GL_DEPTH_COMPONENT16    ? GL_UNSIGNED_SHORT
           : internalFormat == GL_DEPTH_COMPONENT32F ? GL_FLOAT
                                                     : GL_UNSIGNED_INT;
}

void setEsTightPacking(const SavedState& saved) {
    setChangedPackParameters(esPackParameters, saved);
}

// ES reads each kind of color in one pair (RGBA with UNSIGNED_BYTE for normalized color, FLOAT
// for float, INT or UNSIGNED_INT for integer; 16-bit normalized also with UNSIGNED_SHORT), and in
// the one the implementation names for the attachment; depth (NV_read_depth) in the type that holds
// it exactly. Any other pair is an error.
bool allowsEsRead(GLenum target, GLenum attachmentPoint, GLenum format, GLenum type) {
    GLint componentType = GL_NONE;
    glGetFramebufferAttachmentParameteriv(target, attachmentPoint,
                                          GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &componentType);
    if (format == GL_DEPTH_COMPONENT) {
        GLint depthSize = 0;
        glGetFramebufferAttachmentParameteriv(target, attachmentPoint,
                                              GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthSize);
        const GLenum wantedType = componentType == GL_FLOAT ? GL_FLOAT
                                  : depthSize == 16         ? GL_UNSIGNED_SHORT
                                                            : GL_UNSIGNED_INT;
        if (type != wantedType) {
            printMessage(Message::esReadDepthType, wantedType, type);
        }
        return type == wantedType;
    }
    const GLenum wantedFormat =
        componentType == GL_INT || componentType == GL_UNSIGNED_INT ? GL_RGBA_INTEGER : GL_RGBA;
    const GLenum wantedType = componentType == GL_FLOAT          ? GL_FLOAT
                              : componentType == GL_INT          ? GL_INT
                              : componentType == GL_UNSIGNED_INT ? GL_UNSIGNED_INT
                                                                 : GL_UNSIGNED_BYTE;
    if (format == wantedFormat && type == wantedType) {
        return true;
    }
    // EXT_texture_norm16 reads its 16-bit normalized formats as RGBA with UNSIGNED_SHORT too.
    if (componentType == GL_UNSIGNED_NORMALIZED && format == GL_RGBA && type == GL_UNSIGNED_SHORT) {
        GLint redSize = 0;
        glGetFramebufferAttachmentParameteriv(target, attachmentPoint,
                                              GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &redSize);
        if (redSize == 16) {
            return true;
        }
    }
    GLint ownFormat = GL_NONE;
    GLint ownType = GL_NONE;
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &ownFormat);
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &ownType);
    if (format == static_cast<GLenum>(ownFormat) && type == static_cast<GLenum>(ownType)) {
        return true;
    }
    printMessage(Message::esReadColorPair, wantedFormat, wantedType, static_cast<GLenum>(ownFormat),
                 static_cast<GLenum>(ownType), format, type);
    return false;
}

bool allowsEsDepthRead(const ContextFeatures& features) {
    if (!features.readDepth) {
        printMessage(Message::esReadDepthMissing);
    }
    return features.readDepth;
}

// ES has glDrawBuffers only, and buffer i of a framebuffer object may name only color
// attachment i (or none): attachment `index` alone is the list none, ..., none, attachment.
void saveEsDrawBuffers(int count, SavedState& saved) {
    for (int index = 0; index < count; ++index) {
        glGetIntegerv(GL_DRAW_BUFFER0 + static_cast<GLenum>(index), &saved.drawBuffers[index]);
    }
}
int selectEsDrawBuffer(int index) {
    GLenum buffers[FramebufferObject::maxColorAttachments];
    std::fill_n(buffers, index, static_cast<GLenum>(GL_NONE));
    buffers[index] = FramebufferObject::colorAttachmentEnum(index);
    glDrawBuffers(index + 1, buffers);
    return index;
}
void restoreEsDrawBuffers(int count, const SavedState& saved) {
    if (count == 0) {
        return;
    }
    GLenum buffers[FramebufferObject::maxColorAttachments];
    for (int index = 0; index < count; ++index) {
        buffers[index] = static_cast<GLenum>(saved.drawBuffers[index]);
    }
    glDrawBuffers(count, buffers);
}

// The core table with what ES lacks taken out and its own rules put in.
ContextPath makeEsPath() {
    ContextPath path = corePath;
    path.fallbackLists = nullptr;
    path.checkExtensions = checkEsEntryPoints;
    path.savePackState = [](SavedState& saved) {
        for (const PackParameter& parameter : esPackParameters) {
            glGetIntegerv(parameter.name, &(saved.pack.*parameter.saved));
        }
    };
    path.restorePackState = [](const SavedState& saved) {
        restoreChangedPackParameters(esPackParameters, saved);
    };
    // Buffers and fences are ES 3.0's own; a buffer's contents come out only by mapping it.
    path.hasAsyncReads = [] { return true; };
    path.getBufferSubData = [](GLenum target, GLintptr offset, GLsizeiptr size, void* data) {
        const void* mapped = glMapBufferRange(target, offset, size, GL_MAP_READ_BIT);
        if (mapped != nullptr) {
            std::memcpy(data, mapped, static_cast<std::size_t>(size));
            glUnmapBuffer(target);
        }
    };
    path.hasRectangleTextures = false;
    path.filtersDepthTextures = false;
    path.switchesFramebufferSrgb = false;
    path.learnFeatures = learnEsFeatures;
    path.chooseColorFormat = chooseEsColorFormat;
    path.chooseListedColorFormats = chooseEsListedColorFormats;
    path.chooseDepthFormat = chooseEsDepthFormat;
    path.setTightPacking = setEsTightPacking;
    path.allowsRead = allowsEsRead;
    path.allowsDepthRead = allowsEsDepthRead;
    path.saveDrawBuffers = saveEsDrawBuffers;
    path.selectDrawBuffer = selectEsDrawBuffer;
    path.restoreDrawBuffers = restoreEsDrawBuffers;
    path.selectNoDrawBuffer = [] {
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
    };
    path.maxIntegerSamples = [](const ContextFeatures& features) {
        return features.esVersion >= 31 ? queryMaxIntegerSamples(features) : GLint{0};
    };
    path.noLayeredAttachments = "this GL cannot attach every layer at once (OpenGL ES 3.2)";
    path.noCubeMapArrays = Message::missingCubeMapArray;
    return path;
}

} // namespace

const ContextPath esPath = makeEsPath();

ContextKind contextKindOfCurrentContext() {
    // ES names itself first, and its numbers are not desktop versions.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version != nullptr && std::strncmp(version, "OpenGL ES", 9) == 0) {
        return ContextKind::openGLES;
    }
    // "major.minor" leads the version string of every desktop GL.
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
    switch (contextKindOfCurrentContext()) {
    case ContextKind::core:
        return corePath;
    case ContextKind::openGLES:
        return esPath;
    case ContextKind::compatibility:
        break;
    }
    return compatibilityPath;
}

} // namespace quorlith::detail
