// The OpenGL calls in which the contexts FramebufferObject can build in differ, gathered in one
// table per kind of context. `initialize` picks the table once, from the context current when it
// builds, and every later call of the object goes through that table: no function of the class
// asks which kind of context it runs in.
//
// The compatibility table makes exactly the calls the class has always made (EXT_framebuffer_object
// entry points, attribute stacks around state it changes, the fixed-function texture
// environment, the ARB pass-through fragment program). The core table makes OpenGL 3.x core calls
// only: the core framebuffer entry points, sized formats, state saved and restored by query, and
// nothing of the fixed-function pipeline. The OpenGL ES table is the core one without what ES
// lacks (rectangle textures, GL_PACK_SWAP_BYTES, glDrawBuffer) and with ES's format and read
// rules, which depend on what the context offers (ContextFeatures, learnt at each build).
#pragma once

#include <quorlith/FramebufferObject.h>

namespace quorlith::detail {

/// What a build or a read saves of the caller's state where no attribute stack does it; the
/// compatibility path pushes and pops attribute stacks instead and leaves this unused.
struct SavedState {
    /// The texture bound to the build's texture target on the active unit.
    GLint textureBinding = 0;
    /// The pixel-pack parameters a read sets.
    struct PackState {
        GLint alignment = 4;
        GLint rowLength = 0;
        GLint skipRows = 0;
        GLint skipPixels = 0;
        GLint swapBytes = GL_FALSE;
    } pack;
    /// The draw buffers of a framebuffer, slot by slot, where a resolve or a clear selects one
    /// (OpenGL ES; a desktop context needs only the first).
    GLint drawBuffers[FramebufferObject::maxColorAttachments] = {};
};

/// The formats of the color attachments of a build: what the parse asked, and, once the path has
/// looked at it, what the context can make.
struct ColorFormatChoice {
    GLenum format;
    GLenum internalFormat;
    GLenum type;
};

/// The internal formats a texture color attachment of one color format class tries, in order,
/// until the framebuffer is complete.
struct FallbackList {
    int count;
    GLenum formats[3];
};

/// How a depth attachment that a stencil attachment shares is made: its internal format and the
/// pixel format and type of its (empty) texture upload.
struct DepthStencilFormat {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
};

struct ContextPath {
    /// Format fallback lists, indexed by color format class.
    const FallbackList* fallbackLists;
    /// The packed depth-stencil object's formats.
    DepthStencilFormat depthStencil;
    /// The internal formats a texture of the "colors" entry `internalFormat` tries: a float
    /// format's list, every other format alone.
    FallbackList (*fallbackListFor)(GLenum internalFormat);

    /// Framebuffer and renderbuffer objects.
    void (*genFramebuffers)(GLsizei count, GLuint* names);
    void (*deleteFramebuffers)(GLsizei count, const GLuint* names);
    void (*bindFramebuffer)(GLenum target, GLuint name);
    void (*framebufferTexture2D)(GLenum target, GLenum attachmentPoint, GLenum textureTarget,
                                 GLuint texture, GLint level);
    void (*framebufferRenderbuffer)(GLenum target, GLenum attachmentPoint,
                                    GLenum renderbufferTarget, GLuint renderbuffer);
    GLenum (*checkFramebufferStatus)(GLenum target);
    void (*genRenderbuffers)(GLsizei count, GLuint* names);
    void (*deleteRenderbuffers)(GLsizei count, const GLuint* names);
    void (*bindRenderbuffer)(GLenum target, GLuint name);
    void (*renderbufferStorage)(GLenum target, GLenum internalFormat, GLsizei width,
                                GLsizei height);
    void (*renderbufferStorageMultisample)(GLenum target, GLsizei samples, GLenum internalFormat,
                                           GLsizei width, GLsizei height);
    void (*blitFramebuffer)(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0,
                            GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter);

    /// Prints a line for each extension a build with texture attachments on `textureTarget`
    /// relies on that the context lacks; false when nothing can be built at all.
    bool (*checkExtensions)(GLenum textureTarget);
    /// The same for a multisample framebuffer; false when none can be built.
    bool (*checkMultisampleExtensions)();
    /// Whether reads can bind the object for reading only, leaving the draw binding alone.
    bool (*hasSeparateReadBinding)();
    /// Whether pixel-pack buffers exist, so a read must unbind the caller's.
    bool (*hasPackBuffers)();

    /// Saves and restores the texture bindings and enables that creating texture attachments
    /// bound to `textureTarget` changes.
    void (*saveTextureState)(GLenum textureTarget, SavedState& saved);
    void (*restoreTextureState)(GLenum textureTarget, const SavedState& saved);
    /// Binds `name` as the pixel-pack buffer.
    void (*bindPackBuffer)(GLuint name);
    /// Saves and restores the pixel-pack parameters a read sets.
    void (*savePackState)(SavedState& saved);
    void (*restorePackState)(const SavedState& saved);
    /// Turns texturing from `textureTarget` on for fixed-function drawing, where there is any.
    void (*enableTexturing)(GLenum textureTarget);
    /// Makes textured fixed-function drawing replace the fragment color, where there is any.
    void (*setReplaceEnvironment)();

    /// The pass-through fragment program used while rendering float color: created once per
    /// object (true when it exists afterwards), enabled and disabled around rendering, deleted
    /// with the object.
    bool (*createPassThroughProgram)(GLuint* name);
    void (*enablePassThroughProgram)(GLuint name);
    void (*disablePassThroughProgram)();
    void (*deletePassThroughProgram)(const GLuint* name);

    /// Attaches one layer of an array, 3D or cube-array texture (a cube array's layer is
    /// 6 * cube + face).
    void (*framebufferTextureLayer)(GLenum target, GLenum attachmentPoint, GLuint texture,
                                    GLint level, GLint layer);
    /// Attaches every layer of a texture at once, for a geometry shader choosing with gl_Layer.
    void (*framebufferTextureLayered)(GLenum target, GLenum attachmentPoint, GLuint texture,
                                      GLint level);
    /// Builds the mip chain of the texture bound to `textureTarget` from its base level.
    void (*generateMipmap)(GLenum textureTarget);

    /// Whether reads can go into pixel-pack buffers behind a fence (pixel buffer objects and
    /// sync objects), so that starting one does not wait for the GL.
    bool (*hasAsyncReads)();
    /// The buffer objects those reads go into, always bound as the pixel-pack buffer.
    void (*genBuffers)(GLsizei count, GLuint* names);
    void (*deleteBuffers)(GLsizei count, const GLuint* names);
    void (*bufferData)(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
    void (*getBufferSubData)(GLenum target, GLintptr offset, GLsizeiptr size, void* data);

    // What differs beyond the entry points: the rules of OpenGL ES. The desktop tables keep
    // their formats as the parse and the fallback lists give them (null `fallbackLists` means
    // the one format chooseColorFormat settled on).

    /// Whether the context has rectangle textures (target=rect).
    bool hasRectangleTextures;
    /// Whether depth textures may be filtered linearly when sampled.
    bool filtersDepthTextures;
    /// Whether sRGB encoding is switched with GL_FRAMEBUFFER_SRGB (desktop GL); OpenGL ES
    /// always encodes, and without EXT_sRGB_write_control has no such switch.
    bool switchesFramebufferSrgb;
    /// Whether the status line names GL_FRAMEBUFFER_UNDEFINED; a compatibility context's keeps
    /// "unidentified error!" for it.
    bool namesUndefinedStatus;
    /// Fills what the current context offers beyond its kind, for a build on `textureTarget`.
    void (*learnFeatures)(GLenum textureTarget, ContextFeatures& features);
    /// Makes the color formats of a build ones the context can render into, printing a line for
    /// each change it makes and for a missing extension.
    void (*chooseColorFormat)(const ContextFeatures& features, ColorFormatChoice& choice);
    /// The same for the formats of a "colors" layout, entry by entry (`count` of them): an entry
    /// the context cannot render into is made as the nearest one it can, said in a line naming
    /// the attachment; a missing extension is said once.
    void (*chooseListedColorFormats)(const ContextFeatures& features, int count,
                                     quorlith::ColorFormat* formats);
    /// The same for the depth attachment of a build without stencil.
    void (*chooseDepthFormat)(GLenum& internalFormat, GLenum& type);
    /// Sets the pixel-pack parameters a read uses: no padding, skip or byte swap. The paths that
    /// saved the caller's parameters into `saved` set only those that differ, and restore only
    /// those.
    void (*setTightPacking)(const SavedState& saved);
    /// Whether a read of attachment `attachmentPoint` (color, or depth with GL_DEPTH_COMPONENT)
    /// of the framebuffer bound to `target` as `format` and `type` is allowed, asked with it
    /// bound for reading; prints the line of a refusal.
    bool (*allowsRead)(GLenum target, GLenum attachmentPoint, GLenum format, GLenum type);
    /// Whether depth attachments can be read at all; prints the line of a refusal.
    bool (*allowsDepthRead)(const ContextFeatures& features);
    /// Saves and restores the draw buffers of the framebuffer bound for drawing, which has
    /// `count` color attachments, and selects color attachment `index` alone, returning the draw
    /// buffer slot it is on (0 on the desktop, `index` in ES, where slot i names attachment i).
    void (*saveDrawBuffers)(int count, SavedState& saved);
    int (*selectDrawBuffer)(int index);
    void (*restoreDrawBuffers)(int count, const SavedState& saved);
    /// Makes the bound framebuffer draw into no color buffer.
    void (*selectNoDrawBuffer)();
    /// How many samples a multisample framebuffer with integer color may have (ES 3.0 has no
    /// integer multisampling; ES 3.1 and desktop GL say how many in GL_MAX_INTEGER_SAMPLES).
    GLint (*maxIntegerSamples)(const ContextFeatures& features);
    /// Why setRenderLayer(allLayers) is refused where `layeredAttachments` is false.
    const char* noLayeredAttachments;
    /// The line a build on target=cubearray prints where `cubeMapArrays` is false, naming the
    /// extension this kind of context would have them from.
    Message noCubeMapArrays;
};

/// Whether fixed-function texturing can be enabled for `textureTarget` (1D, 2D, rectangle,
/// cube and 3D textures have an enable; array textures are for shaders only).
bool hasFixedFunctionEnable(GLenum textureTarget);

/// The path of a compatibility-profile context (and of every GL before 3.0).
extern const ContextPath compatibilityPath;
/// The path of a core-profile (3.2 and later) or forward-compatible (3.0 and later) context.
extern const ContextPath corePath;
/// The path of an OpenGL ES 3.0 or later context.
extern const ContextPath esPath;

/// The path for the context current on this thread: the ES one when GL_VERSION begins "OpenGL
/// ES" (which no desktop version does, and whose numbers mean another API); the core one when
/// GL_VERSION is 3.0 or later and GL_CONTEXT_FLAGS has the forward-compatible bit, or it is 3.2 or
/// later and GL_CONTEXT_PROFILE_MASK has the core bit; the compatibility one otherwise. Each query
/// is made only where the version defines it, so an older GL never sees an enumerant it does not
/// know.
ContextKind contextKindOfCurrentContext();
const ContextPath& contextPathForCurrentContext();

} // namespace quorlith::detail
