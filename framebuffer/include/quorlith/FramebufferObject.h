// FramebufferObject: one OpenGL framebuffer object with its attachments, described by a short
// mode string such as "rgba=4x8t depth=24t stencil=t" (its grammar: quorlith/Layout.h).
//
// Does: records a layout without touching OpenGL; once a context is current, builds the
// framebuffer, up to sixteen color attachments, a depth attachment and a stencil packed with it
// (textures or renderbuffers), falling back through float formats until it is complete, and a
// multisample twin resolved on use; redirects drawing into itself; binds its attachments.
// Does not: throw, return error codes, own or make a context, choose draw buffers for rgba=/rgb=
// layouts (an "rgba=4x..." layout draws only into attachment 0 unless the caller sets
// glDrawBuffers), keep attachments added by hand across a rebuild. Problems are printed to standard output, one flushed line each (the table of
// quorlith::Message), and the caller goes on.
// The caller's contract: a context current on the calling thread, the one the object was first
// built in, for every call that touches GL (calls from another context do nothing and say so
// once); glewInit done there before `initialize` (glewExperimental in a core context; under EGL
// Debian's GLEW returns 4, GLEW_ERROR_NO_GLX_DISPLAY, after loading everything); this header
// before any other GL header (it includes <GL/glew.h>); `isComplete()` checked after a build.
// Through the libepoxy build (Quorlith::framebuffer_epoxy, for desktop GL and OpenGL ES 3.0 and
// later) there is nothing to initialise: the header includes <epoxy/gl.h> instead, and GLEW is
// not involved.
// The guide (kinds of context, OpenGL ES, multisampling, ownership, extensions):
// docs/framebuffer.md.
#pragma once

#include <quorlith/Export.h>
#include <quorlith/GlHeader.h> // GLEW's, or libepoxy's for the epoxy build

#include <quorlith/Layout.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FramebufferObject;

namespace quorlith::detail {
struct ContextPath;
struct AsyncReads;

/// A context as the window system that made it current names it; `none` when no context is.
struct ContextIdentity {
    enum class Api { none, glx, egl };
    Api api = Api::none;
    const void* handle = nullptr;
    bool operator==(const ContextIdentity& other) const {
        return api == other.api && handle == other.handle;
    }
    bool operator!=(const ContextIdentity& other) const { return !(*this == other); }
};

/// What a build found its context to offer beyond its kind: filled in an OpenGL ES context, whose
/// renderable formats and reads depend on extensions and the minor version; empty elsewhere.
struct ContextFeatures {
    int esVersion = 0;                 ///< 30, 31, 32, ... for OpenGL ES 3.0, 3.1, 3.2
    bool colorBufferFloat = false;     ///< EXT_color_buffer_float: float color renderable
    bool colorBufferHalfFloat = false; ///< EXT_color_buffer_half_float: RGB16F as well
    bool readDepth = false;            ///< NV_read_depth: depth attachments can be read
    bool textureNorm16 = false;        ///< EXT_texture_norm16: 16-bit normalized color (ES)
    /// glFramebufferTextureLayer (OpenGL 3.0, EXT_texture_array, ES 3.0): one layer of an
    /// array, 3D or cube-array texture can be attached.
    bool layerAttachments = false;
    /// glFramebufferTexture (OpenGL 3.2, EXT_geometry_shader4, ES 3.2): every layer at once.
    bool layeredAttachments = false;
    /// Cube-map array textures (OpenGL 4.0 or ARB_texture_cube_map_array, asked by a desktop
    /// build on them only; ES 3.2 or OES_texture_cube_map_array).
    bool cubeMapArrays = false;
};
} // namespace quorlith::detail

namespace quorlith {

/// The class's console lines, one id each; `messageFormat` gives the printf format of each, as
/// printed. A build records the ids it printed (FramebufferObject::latestBuildMessages), so a
/// caller can tell what happened without reading text.
enum class Message {
    missingFramebufferObject,      ///< "ERROR: FramebufferObject - GL_EXT_framebuffer_object ..."
    missingPackedDepthStencil,     ///< "... GL_EXT_packed_depth_stencil not supported!"
    missingMultiDrawArrays,        ///< "... GLEW_EXT_multi_draw_arrays not supported!"
    missingTextureRectangle,       ///< "... GL_ARB_texture_rectangle not supported!"
    missingFragmentProgram,        ///< "... GL_ARB_fragment_program not supported!"
    missingFramebufferMultisample, ///< "... GL_EXT_framebuffer_multisample not supported!"
    missingFramebufferBlit,        ///< "... GL_EXT_framebuffer_blit not supported!"
    missingCoreFramebuffer,        ///< "... GL_ARB_framebuffer_object not supported!" (core path)
    drawBufferLimit,               ///< "WARNING: ... only supports up to %d draw buffers. ..."
    glErrorAfterBuild,             ///< "OpenGL ERROR after FBO initialization: %s"
    depthResetForStencil,  ///< "WARNING: reset internal depth attachment format to 24 Bit ..."
    stencilWithoutDepth,   ///< "ERROR: FBO stencil attachment is currently only supported ..."
    framebufferStatus,     ///< "FramebufferObject ERROR: %s" (a status name)
    sampleLimit,           ///< "WARNING: ... only supports up to %d samples. ..."
    outsideOwnContext,     ///< "ERROR: FramebufferObject::%s - called outside the OpenGL ..."
    nestedBeginRendering,  ///< "ERROR: ...::beginRendering - already rendering into this object..."
    resizeToNoSize,        ///< "ERROR: ...::resize - %d x %d is no size: ..."
    resizeBeyondLimit,     ///< "ERROR: ...::resize - %d x %d is larger than this GL makes ..."
    readOutsideAttachment, ///< "ERROR: ...::%s - the region of %d x %d pixels at (%d, %d) ..."
    readDepthAsType,       ///< "ERROR: ...::%s - the depth attachment cannot be read as ..."
    readColorAsFormat,     ///< "ERROR: ...::%s - color attachment %d (%s) cannot be read as ..."
    clearWithoutValue,     ///< "ERROR: ...::clearColorAttachment - no clear value given ..."
    clearOfAnotherKind,    ///< "ERROR: ...::clearColorAttachment - color attachment %d (%s) ..."
    clearWithoutClearBuffer, ///< "ERROR: ...::clearColorAttachment - glClearBuffer not supported"
    readsMadeAtStart,        ///< "WARNING: ...::%s - GL_ARB_pixel_buffer_object or GL_ARB_sync ..."
    finishWithoutRead,       ///< "ERROR: ...::finishRead - the handle holds no read ..."
    finishAfterObjectGone,   ///< "ERROR: ...::finishRead - the object that started the read ..."
    finishOfAnotherObject,   ///< "ERROR: ...::finishRead - the read was started by another ..."
    finishAfterReadEnded,    ///< "ERROR: ...::finishRead - the read was ended by %s ..."
    finishWithoutMemory,     ///< "ERROR: ...::finishRead - no memory to copy the pixels into"
    finishWaitFailed,        ///< "ERROR: ...::finishRead - waiting for the read failed"
    compareWithoutDepthTexture, ///< "WARNING: ... the compare function needs a depth texture ..."
    integerSampleLimit,         ///< "WARNING: ... up to %d samples for integer color ..."
    cubeNeedsSquareSize,        ///< "ERROR: ...::initialize - a cube map layout needs a square ..."
    layersWithoutLayers, ///< "WARNING: ...::initialize - layers=%d needs target=2darray, ..."
    layerLimit,          ///< "WARNING: ... only supports up to %d layers. ..."
    rectangleLevels,     ///< "WARNING: ...::initialize - rectangle textures have one level..."
    levelLimit,          ///< "WARNING: ...::initialize - %d x %d has %d mip levels. ..."
    allLayersRefused,    ///< "ERROR: ...::setRenderLayer - all layers refused: %s; ..."
    layerRefused,        ///< "ERROR: ...::setRenderLayer - layer %d refused: ..."
    levelRefused,        ///< "ERROR: ...::setRenderLevel - level %d refused: ..."
    resizeNotSquare,     ///< "ERROR: ...::resize - %d x %d is not square, as a cube map ..."
    missingTextureArray, ///< "ERROR: FramebufferObject - GL_EXT_texture_array not supported!"
    // OpenGL ES (see docs/framebuffer.md)
    missingOpenGLES3,            ///< "ERROR: FramebufferObject - OpenGL ES 3.0 not supported!"
    missingColorBufferFloat,     ///< "... GL_EXT_color_buffer_float not supported!"
    missingColorBufferHalfFloat, ///< "... GL_EXT_color_buffer_half_float not supported!"
    esColorWithAlpha,    ///< "WARNING: ... OpenGL ES renders into no %s here. ... made as %s!"
    esFloatDepth,        ///< "WARNING: ... no 32 Bit integer depth. ... GL_DEPTH_COMPONENT32F!"
    esRectangleTarget,   ///< "ERROR: FramebufferObject - target=rect: OpenGL ES has no ..."
    esReadColorPair,     ///< "ERROR: ...::readColorAttachment - OpenGL ES reads this ..."
    esReadDepthType,     ///< "ERROR: ...::readDepthAttachment - OpenGL ES reads this ..."
    esReadDepthMissing,  ///< "ERROR: ...::readDepthAttachment - ... without GL_NV_read_depth"
    esColorEntryMadeAs,  ///< "WARNING: ... no %s here. Color attachment %d made as %s!"
    missingCubeMapArray, ///< "ERROR: FramebufferObject - GL_OES_texture_cube_map_array not ..."
    // Desktop OpenGL again
    missingDesktopCubeMapArray, ///< "... GL_ARB_texture_cube_map_array not supported!"
    vouchBroken, ///< "ERROR: quorlith::VouchedContext - the context current when it was made ..."
};
/// Number of Message ids.
constexpr int messageCount = static_cast<int>(Message::vouchBroken) + 1;

/// The printf format of a console line, byte for byte as printed (newline included).
QUORLITH_EXPORT const char* messageFormat(Message id);

/// The two kinds of context the class builds in (see docs/framebuffer.md).
enum class ContextKind {
    compatibility, ///< a compatibility profile, or any GL before 3.0: EXT entry points
    core,          ///< a core profile (3.2+) or a forward-compatible context (3.0+)
    openGLES,      ///< OpenGL ES 3.0 and later (GL_VERSION begins "OpenGL ES")
};

/// A promise for a hot loop of small calls: while it lives, the context that was current on this
/// thread when it was made stays current (another one may be made current only inside a
/// VouchedContext made after that switch and destroyed before switching back). The objects'
/// calls then compare the context they were built in with the vouched one instead of asking the
/// window system (GLX or EGL) which context is current: through libglvnd that question costs
/// about as much as a dozen cheap GL calls, which a loop of binds and render passes into small
/// targets pays on every call. A checking build of the class (CMake's QUORLITH_CHECK_VOUCHES,
/// always in Debug builds) still asks on every call; when the answer is not the vouched context
/// it prints the vouchBroken line, once per vouch, and the calls check as if nothing were
/// vouched. Other builds trust the promise: a call made in another context while a broken vouch
/// lives reaches that context's objects.
class QUORLITH_EXPORT VouchedContext {
  public:
    VouchedContext();
    ~VouchedContext();
    VouchedContext(const VouchedContext&) = delete;
    VouchedContext& operator=(const VouchedContext&) = delete;

  private:
    friend class ::FramebufferObject;
    detail::ContextIdentity context;
    const VouchedContext* enclosing;
    mutable bool brokenReported = false;
};

} // namespace quorlith

class QUORLITH_EXPORT FramebufferObject {
  public:
    /// Most color attachments an object can hold (GL_COLOR_ATTACHMENT0..15_EXT).
    static constexpr int maxColorAttachments = quorlith::maxColorAttachments;

    /// Records the defaults, then reads `modeString` (may be null). Makes no OpenGL call.
    explicit FramebufferObject(const char* modeString);
    /// Deletes every OpenGL object the object owns, in the context it built them in. Makes no GL
    /// call if it never made one, or if that context is not current (with none current its
    /// objects went with their context; with another one current the line of the ownership rule
    /// above is printed).
    ~FramebufferObject();

    FramebufferObject(const FramebufferObject&) = delete;
    FramebufferObject& operator=(const FramebufferObject&) = delete;

    /// Reads a mode string into the configuration on top of the current values. A null or empty
    /// string changes nothing. Makes no OpenGL call and prints nothing.
    void parseModeString(const char* modeString);

    /// Creates the framebuffer object and its attachments at `width` x `height` (and, once per
    /// object in a compatibility context, the pass-through fragment program). Needs a current
    /// context with GLEW initialised. Returns false only when the framebuffer entry points are
    /// missing (EXT_framebuffer_object in a compatibility context, the core ones in a core
    /// context) or the object is built and its context is not current; incomplete statuses are
    /// printed and still return true. On an initialized object it rebuilds the object as
    /// "rgb=16t depth=24t". Leaves the caller's framebuffer, texture and renderbuffer bindings
    /// as they were (a build that binds a renderbuffer asks for GL_RENDERBUFFER_BINDING once and
    /// binds it again before returning; one that binds none asks nothing); in a compatibility
    /// context the fragment-program binding is left at the pass-through program it creates.
    /// Needs, in a compatibility context: EXT_framebuffer_object; ARB_texture_rectangle for
    /// rectangle texture attachments; EXT_packed_depth_stencil for a stencil; ARB_texture_float
    /// (or NV_float_buffer) and ARB_fragment_program for half and full float color;
    /// GL_MAX_DRAW_BUFFERS (OpenGL 2.0 or ARB_draw_buffers), which limits the color count; for
    /// samples EXT_framebuffer_multisample and EXT_framebuffer_blit. A missing one is printed.
    /// In a core context: the core framebuffer entry points (and ARB_texture_rectangle in 3.0).
    bool initialize(int width, int height);
    /// Deletes the framebuffer object and its attachments (those the latest build made, even
    /// if a parse has changed the configuration since), reads `modeString` and initializes
    /// again. On an object that is not initialized it only initializes, ignoring `modeString`.
    bool reinitialize(int width, int height, const char* modeString);
    /// Prints the "FramebufferObject ERROR: " line naming `lastFramebufferStatus`.
    static void printFramebufferStatus();

    /// Makes the object the render target: saves the viewport, sets it to the attachment size,
    /// binds the framebuffer (once initialized) and, for float color with
    /// `usePassThroughProgram`, enables the pass-through fragment program (ARB_fragment_program;
    /// a compatibility context only). The pairs do not nest: a beginRendering before the
    /// endRendering of the previous one is refused, makes no GL call and prints one
    /// "ERROR: FramebufferObject::beginRendering - already rendering into this object..." line
    /// (the first time only), so the saved viewport stays the outermost caller's; the next
    /// endRendering ends the pass.
    void beginRendering(bool usePassThroughProgram);
    /// Undoes `beginRendering`: restores the saved viewport, binds the window's framebuffer and
    /// disables the pass-through program when `beginRendering` enabled it. A multisampled object
    /// marks its attachments for resolving on use.
    void endRendering(bool usePassThroughProgram);
    /// Enables `textureTarget` and binds color attachment `index` with the object's sampling
    /// parameters and GL_REPLACE (in a core context: binds it and sets the parameters only). An
    /// index that names no color texture of the latest build (past its count, or a
    /// renderbuffer) binds texture 0. Resolves the attachment first when it is
    /// marked. The texture is bound whole on its own target (a cube map, an array, a 3D
    /// texture); in a compatibility context array targets have no fixed-function enable, so
    /// they are only bound, for a shader to sample.
    void bindColorTexture(int index);
    /// Enables `textureTarget` and binds the depth attachment, like `bindColorTexture`: texture
    /// 0 when the latest build made no depth texture. A 3D layout's depth is a 2D array
    /// texture, bound to GL_TEXTURE_2D_ARRAY.
    void bindDepthTexture();
    /// Attachment width in pixels; a rectangle texture's far s coordinate (a 2D one's is 1.0).
    std::uint32_t width() const { return static_cast<std::uint32_t>(attachmentWidth); }
    /// Attachment height in pixels; a rectangle texture's far t coordinate (a 2D one's is 1.0).
    std::uint32_t height() const { return static_cast<std::uint32_t>(attachmentHeight); }

    /// Sets wrap, filters and (in a compatibility context) the GL_REPLACE texture environment on
    /// the texture bound to `textureTarget`.
    void applyTextureParameters();
    /// Attachment point of color attachment `index`: GL_COLOR_ATTACHMENT0_EXT + index for
    /// 1..15, GL_COLOR_ATTACHMENT0_EXT for every other value.
    static GLenum colorAttachmentEnum(int index);

    // Configuration and OpenGL names. Plain data: callers and tests read them directly.
    std::int32_t colorFormatClass; ///< 0..5: rgb 8/16/32 bit, then rgba 8/16/32 bit
    bool initialized;              ///< the OpenGL objects currently exist
    GLenum textureTarget;          ///< target of every texture attachment (the "target" key)
    bool hasColor;                 ///< color attachments requested
    bool colorIsTexture;           ///< color attachments are textures, else renderbuffers
    bool hasDepth;                 ///< depth attachment requested
    bool depthIsTexture;           ///< depth attachment is a texture, else a renderbuffer
    bool hasStencil;               ///< stencil attachment requested (shares the depth object)
    bool stencilIsTexture;         ///< stencil attachment is a texture, else a renderbuffer
    GLenum colorFormat;            ///< pixel format of color texture uploads
    GLenum colorInternalFormat;    ///< internal format; after a texture build, the one kept
    GLenum depthFormat;            ///< pixel format of depth (and stencil) texture uploads
    GLenum depthInternalFormat;    ///< internal format of the depth (and stencil) object
    GLenum colorType;              ///< pixel type of color texture uploads
    GLenum depthType;              ///< pixel type of depth texture uploads
    GLenum wrapS;                  ///< texture wrap mode S
    GLenum wrapT;                  ///< texture wrap mode T
    GLenum minFilter;              ///< texture minification filter
    GLenum magFilter;              ///< texture magnification filter
    std::int32_t attachmentWidth;  ///< width of every attachment, pixels
    std::int32_t attachmentHeight; ///< height of every attachment, pixels
    GLuint framebufferId;          ///< the framebuffer object's name
    GLuint colorAttachmentIds[maxColorAttachments]; ///< the first colorAttachmentCount are used
    std::int32_t colorAttachmentCount;              ///< number of color attachments, 1..16
    std::int32_t maxDrawBuffers;    ///< GL_MAX_DRAW_BUFFERS as queried by initialize
    GLuint depthStencilId;          ///< the depth attachment, shared by the stencil attachment
    GLint savedViewport[4];         ///< window viewport saved by beginRendering
    GLuint passThroughProgramId;    ///< ARB fragment program copying the primary color
    bool passThroughProgramCreated; ///< passThroughProgramId exists
    bool needsPassThroughProgram;   ///< color is half or full float

    /// Result of the latest framebuffer status check of any instance; 0 before the first.
    static GLenum lastFramebufferStatus;

    /// Result of this object's latest framebuffer status check, 0 before its first and for a
    /// build that checked nothing (no attachment requested, or no EXT_framebuffer_object).
    /// Unlike `lastFramebufferStatus`, another object's build does not change it.
    GLenum status() const { return framebufferStatus; }
    /// Whether this object's latest status check found the framebuffer complete.
    bool isComplete() const { return framebufferStatus == GL_FRAMEBUFFER_COMPLETE_EXT; }

    /// Reads all of color attachment `index` (texture or renderbuffer) into `pixels`: `width()`
    /// x `height()` pixels of `format` and `type` (of a texture, the layer and level that
    /// `setRenderLayer` and `setRenderLevel` selected, at that level's size), bottom row first,
    /// rows tightly packed (pack alignment 1), into client memory even while a pixel-pack buffer
    /// is bound. Leaves the caller's framebuffer bindings, read buffer, pack buffer, pixel-pack
    /// state and texture bindings as they were. Returns false and writes nothing when `pixels`
    /// is null, the object is not initialized, `index` names no attachment or the framebuffer is
    /// not complete, and, with one line and before any GL call, when the attachment's kind
    /// cannot be read as `format` and `type` (see "Reading regions" below). Resolves the
    /// attachment first when it is marked. Uses EXT_framebuffer_blit's read binding and
    /// ARB_pixel_buffer_object when present, to leave more of the caller's state alone.
    bool readColorAttachment(int index, GLenum format, GLenum type, void* pixels) const;
    /// Reads the depth attachment as GL_DEPTH_COMPONENT of `type`, like `readColorAttachment`;
    /// false when there is no depth attachment.
    bool readDepthAttachment(GLenum type, void* pixels) const;

    /// Name of a framebuffer status as the status line prints it ("GL_FRAMEBUFFER_COMPLETE_EXT",
    /// "GL_FRAMEBUFFER_UNSUPPORTED_EXT", ...); null for a value that is no status.
    static const char* statusName(GLenum status);

    // -----------------------------------------------------------------------------------------
    // Multisampling (EXT_framebuffer_multisample, EXT_framebuffer_blit)

    /// Fewest samples that make a multisample framebuffer; a smaller count means none.
    static constexpr std::int32_t minSampleCount = quorlith::minSampleCount;
    /// Largest count the parse keeps: larger values are clamped to it, never wrapped.
    static constexpr std::int32_t maxParsedSampleCount = quorlith::maxParsedSampleCount;

    /// Samples per pixel: 0 for none, else 2 or more. Every parse starts it at 0 and the
    /// "samples" key sets it from the leading decimal digits of its value (none, 0 and 1 give
    /// 0). `initialize` lowers it to `maxSamples` and sets it to 0 when it builds no
    /// multisample framebuffer. Multisampling needs EXT_framebuffer_multisample and
    /// EXT_framebuffer_blit in a compatibility context (core from OpenGL 3.0).
    ///
    /// A multisampled object renders into a second framebuffer of multisample renderbuffers of
    /// the same formats, whose images are resolved into the attachments on use, once:
    /// `endRendering` only marks every attachment as drawn; the binds and reads resolve what
    /// they use. Raw names (`colorAttachmentIds`, `depthStencilId`) need `resolveMultisample()`
    /// first (a pending resolve would also overwrite what is written into them directly).
    std::int32_t sampleCount;
    std::int32_t maxSamples;         ///< GL_MAX_SAMPLES_EXT as queried by initialize
    GLuint multisampleFramebufferId; ///< the multisample framebuffer; 0 while none
    GLuint multisampleColorIds[maxColorAttachments]; ///< its color renderbuffers
    GLuint multisampleDepthStencilId;                ///< its depth (and stencil) renderbuffer, or 0

    /// Whether rendering goes to the multisample framebuffer, whose images the binds and the
    /// reads resolve into the attachments they use. `initialize` makes none for an incomplete
    /// layout, and drops an incomplete one after printing its status line; `status()` then
    /// stays the layout's.
    bool isMultisampled() const { return multisampleFramebufferId != 0; }

    /// Resolves every attachment drawn since its last resolve into the layout, for a caller that
    /// uses the raw names itself. Leaves the caller's framebuffer bindings, read and draw buffers
    /// and scissor test as they were. Makes no GL call when nothing is pending, and so none on
    /// an object without samples.
    void resolveMultisample();

    /// Resolves color attachment `index` when it was drawn since its last resolve, and only it,
    /// for a caller that knows what it will use: resolved right after the last pass into the
    /// object, before drawing into another framebuffer, the resolve does not interrupt that
    /// drawing (on a driver that batches each framebuffer's drawing, as llvmpipe does, a later
    /// bind would resolve in the middle of it). A later bind or read of it then resolves
    /// nothing. Keeps the caller's state as `resolveMultisample()` does; no GL call for an index
    /// of no attachment, an attachment already resolved, or an object without samples.
    void resolveColorAttachment(int index);
    /// The same for the depth attachment, and the stencil attachment that shares its image.
    void resolveDepthAttachment();

    // -----------------------------------------------------------------------------------------
    // Kinds of context

    /// Whether the latest `initialize` found a core-profile or forward-compatible context and
    /// took the core path (docs/framebuffer.md); false before the first build.
    bool usesCoreProfile() const;
    /// The kind of context `initialize` would find in the context current now, decided by the
    /// same code: GL_VERSION, then GL_CONTEXT_FLAGS from 3.0 and GL_CONTEXT_PROFILE_MASK from
    /// 3.2 (each asked only where the version defines it). Needs a current context.
    static quorlith::ContextKind currentContextKind();
    /// Whether the latest `initialize` found an OpenGL ES 3 context (GL_VERSION "OpenGL ES
    /// 3.x") and took the OpenGL ES path; false before the first build. docs/framebuffer.md says
    /// what differs there.
    bool usesOpenGLES() const;

    // -----------------------------------------------------------------------------------------
    // The layout in words

    /// The canonical mode string of what a build of the configuration makes: `layout()`'s
    /// quorlith::Layout::describe(). A stencil is said only with depth, of the depth object's
    /// kind, with 24-bit depth ("depth=16t stencil" builds "depth=24t stencil=t"). Makes no
    /// OpenGL call.
    std::string describe() const;

    // -----------------------------------------------------------------------------------------
    // Resizing

    /// Gives every attachment the size `width` x `height` in place: the layout, its samples and
    /// texture target stay as built, every image of every attachment and every multisample
    /// renderbuffer is specified again at the new size, and every name stays the same, so
    /// whatever holds a name (a material, another framebuffer) keeps seeing the attachment. The
    /// images' contents are undefined afterwards, as after a build. For a window that changes
    /// size: call it from the reshape handling, outside `beginRendering`/`endRendering`.
    /// Leaves the caller's texture and renderbuffer bindings, framebuffer bindings and viewport
    /// as they were. Makes no GL call at the current size (true). Refuses a width or height
    /// below 1, or above what the GL makes for these attachments (GL_MAX_TEXTURE_SIZE,
    /// GL_MAX_RECTANGLE_TEXTURE_SIZE, GL_MAX_RENDERBUFFER_SIZE), with one "ERROR: " line, and
    /// changes nothing (false). On an object that is not built it does nothing and returns
    /// false: `initialize` takes the size then. (`initialize` on a built object is not a
    /// resize: it rebuilds the object as "rgb=16t depth=24t".)
    bool resize(int width, int height);

    // -----------------------------------------------------------------------------------------
    // Cube maps, arrays, 3D textures and mip levels
    //
    // "target=cube" makes every texture attachment a cube map (a square size is needed: another
    // is refused at build with one line, and nothing is built), "target=2darray" a 2D array
    // texture, "target=3d" a 3D texture and "target=cubearray" a cube-map array; "layers=N"
    // gives the array layers, 3D slices or cubes, "levels=N" or "levels=all" the mip levels of
    // every texture attachment. Depth and stencil textures take the same target, except with
    // "target=3d", where the depth is a 2D array texture of one layer per slice (GL has no 3D
    // depth textures). A depth renderbuffer is one image that each layer rendered shares in
    // turn. Rendering goes to one layer and level at a time, level 0 of layer 0 after a build,
    // or, with `allLayers`, to every layer of a level at once; a multisampled object renders
    // one layer at a time and resolves into the layer and level selected when it drew.

    /// `setRenderLayer(allLayers)` attaches every layer at once, for a geometry shader that
    /// picks one per primitive with gl_Layer.
    static constexpr int allLayers = -1;
    /// `levelCount` for the full mip chain of the attachment size ("levels=all").
    static constexpr std::int32_t allLevels = quorlith::allLevels;

    /// "layers": array layers ("target=2darray"), 3D slices ("target=3d") or cubes
    /// ("target=cubearray"); 1 for the other targets. Every parse starts it at 1; a build
    /// lowers it to the GL's limit.
    std::int32_t layerCount = 1;
    /// "levels": mip levels of every texture attachment, or `allLevels`. Every parse starts it
    /// at 1; a build lowers it to the full chain (1 for rectangle textures) and leaves what it
    /// made.
    std::int32_t levelCount = 1;

    /// Chooses the layer the next `beginRendering` attaches of every texture attachment (and
    /// the reads read): a cube face 0..5 in the order +X, -X, +Y, -Y, +Z, -Z, an array layer, a
    /// 3D slice (of the selected level), `6 * cube + face` in a cube array, or `allLayers`.
    /// Refuses, with one line and no change, a layer out of range (any but 0 on a one-layer
    /// layout), and `allLayers` with a depth renderbuffer, with samples (layered multisampling
    /// would need multisample array textures, which are not offered) or where the context of
    /// the build cannot attach every layer at once (OpenGL 3.2 or EXT_geometry_shader4; OpenGL
    /// ES 3.2). Makes no GL call.
    void setRenderLayer(int layer);
    /// Chooses the mip level the next `beginRendering` attaches (and the reads read); the
    /// viewport it sets is that level's size. Refuses a level out of range with one line.
    void setRenderLevel(int level);
    /// The selection `setRenderLayer` and `setRenderLevel` made (0 and 0 after a build).
    int renderLayer() const { return selectedLayer; }
    int renderLevel() const { return selectedLevel; }
    /// Width and height of mip level `level`: max(1, width() >> level), max(1, height() >> level).
    int levelWidth(int level) const;
    int levelHeight(int level) const;

    /// Resolves what is marked, then builds the mip chain of every color texture from level 0
    /// (glGenerateMipmap) and sets its base and max level to the levels made, so it is
    /// completely sampleable with a mipmap filter. Leaves the caller's texture bindings alone.
    /// Nothing is generated for renderbuffers, rectangle textures or a one-level layout.
    void generateMipmaps();

    // Reading regions, and clearing one attachment
    //
    // Every read asks first whether the attachment's kind, which follows from the internal
    // format its latest build made, can be read as the pixel format and type asked: an integer
    // attachment only as an *_INTEGER format of an integer type (GL_RED_INTEGER, GL_UNSIGNED_INT
    // for an id), a normalized, sRGB or float one only as a format that is no integer one, depth
    // only as GL_DEPTH_COMPONENT of a plain integer or float type; a packed type needs a format
    // of as many components. Anything else the GL would refuse with an error left pending for
    // the caller: the read is refused before any GL call instead, with one
    // "ERROR: FramebufferObject::" line, and returns false. The whole-attachment reads above
    // ask the same.

    /// Reads the `width` x `height` pixels of color attachment `index` whose lower-left corner
    /// is (`x`, `y`), as `readColorAttachment(index, format, type, pixels)` reads the whole
    /// attachment: bottom row first, rows tightly packed, the caller's state left alone. A
    /// picking read is one pixel: (x, y, 1, 1). Refused with one line, before any GL call, when
    /// the region is empty or not inside the attachment, or the attachment's kind cannot be read
    /// as `format` and `type`; false with no line, as the whole read, for a null `pixels`, an
    /// object not initialized or an index of no attachment.
    bool readColorAttachment(int index, int x, int y, int width, int height, GLenum format,
                             GLenum type, void* pixels) const;
    /// The same region read of the depth attachment, as GL_DEPTH_COMPONENT of `type`.
    bool readDepthAttachment(int x, int y, int width, int height, GLenum type, void* pixels) const;

    /// Clears all of color attachment `index` to `value` (four components) through
    /// glClearBuffer, the one clear defined for integer attachments (glClear is not). The float
    /// form is for normalized, sRGB and float attachments, the GLint one for signed and the
    /// GLuint one for unsigned integer attachments; a mismatched kind or a null `value` is
    /// refused with one line before any GL call, and so is a GL without glClearBuffer (OpenGL
    /// 3.0). A multisampled object clears the image it renders into, which the next access
    /// resolves. The caller's framebuffer bindings, the draw buffers and the scissor test are
    /// as they were afterwards; the color mask applies, as to any clear. False when refused, or
    /// for an object not initialized or an index of no attachment.
    bool clearColorAttachment(int index, const GLfloat* value);
    bool clearColorAttachment(int index, const GLint* value);
    bool clearColorAttachment(int index, const GLuint* value);

    // -----------------------------------------------------------------------------------------
    // Reading without waiting for the GL (ARB_pixel_buffer_object and ARB_sync in a
    // compatibility context; core from 3.2)
    //
    // A start resolves what the read needs, reads the region into a pixel-pack buffer of a pool
    // the object keeps (a free buffer of the same size is reused, another free one is resized,
    // else one is made), places a fence and flushes, so the GL works on the read while the
    // caller goes on; a later finish copies the pixels out once the fence has signalled. The
    // pixels are those of the moment of the start, whatever is drawn afterwards. Starts check
    // what the synchronous region reads check and leave the same caller state alone, the
    // caller's pixel-pack buffer included. Without those extensions a start reads
    // synchronously and its first finish returns `done`; the first such start says so on one
    // line. The reads belong to the object: `reinitialize`, `resize` (to another size) and the
    // destructor end those still pending, in the object's own context (elsewhere the ownership
    // rule applies), and their handles then finish as `failed`.

    /// Where a read stands: `pending` (the GL has not finished it: finish again later), `done`
    /// (the pixels are copied and the read is over), `failed` (said on one line).
    enum class ReadState { pending, done, failed };

    /// A started read. Move-only; destroying one that was not finished ends its read (the
    /// pixels are dropped and its buffer goes back to the pool, its fence with the object's
    /// next GL call in its own context). Holds no read when its start was refused, once
    /// finished, and when moved from.
    class PendingRead {
      public:
        PendingRead() = default;
        PendingRead(PendingRead&& other) noexcept;
        PendingRead& operator=(PendingRead&& other) noexcept;
        PendingRead(const PendingRead&) = delete;
        PendingRead& operator=(const PendingRead&) = delete;
        ~PendingRead();

        /// Whether the handle stands for a read not yet finished.
        bool holdsRead() const { return id != 0; }

      private:
        friend class FramebufferObject;
        void release();
        std::weak_ptr<quorlith::detail::AsyncReads> reads;
        std::uint64_t id = 0;
    };

    /// Starts reading a region of color attachment `index`, as
    /// `readColorAttachment(index, x, y, width, height, format, type, pixels)` would read it.
    /// A refused start (the same refusals, with the same lines) returns a handle that holds no
    /// read.
    PendingRead startReadColorAttachment(int index, int x, int y, int width, int height,
                                         GLenum format, GLenum type);
    /// The same for a region of the depth attachment, as GL_DEPTH_COMPONENT of `type`.
    PendingRead startReadDepthAttachment(int x, int y, int width, int height, GLenum type);
    /// Waits up to `timeoutNanoseconds` (0: only asks) for `read` and, once the GL is done with
    /// it, copies its pixels into `pixels` (width x height pixels, bottom row first, tightly
    /// packed) and ends it: `done`. `pending` when the time ran out. `failed`, with one line,
    /// for a handle that holds no read, one started by another object, one that reinitialize,
    /// resize or the destructor ended, a null `pixels` (the read stays pending), or a call outside
    /// the object's context. Leaves the caller's pixel-pack buffer binding as it was.
    ReadState finishRead(PendingRead& read, void* pixels, std::uint64_t timeoutNanoseconds = 0);

    // -----------------------------------------------------------------------------------------
    // The layout as a value

    /// The format of each color attachment, filled by every parse (a "rgba"/"rgb" token fills
    /// all sixteen alike). Entry 0 holds what `colorInternalFormat`, `colorFormat`, `colorType`
    /// and `colorIsTexture` hold; where a caller has written those since, they win.
    quorlith::ColorFormat colorAttachmentFormats[maxColorAttachments];
    /// The color layout came from a "colors" token: each attachment is built from its own entry
    /// of `colorAttachmentFormats` (a float one walking its own fallback list, an integer or
    /// sRGB one trying its one format), and every color attachment becomes a draw buffer of the
    /// object's framebuffers at build. Layouts of "rgba"/"rgb" build every attachment alike, with
    /// the format attachment 0 settled on, and select no draw buffer (attachment 0 only).
    ///
    /// For such a layout the members of attachment 0 describe entry 0: `colorFormat`,
    /// `colorInternalFormat` and `colorType` are its upload format, internal format and type
    /// (GL_RED_INTEGER, GL_R32UI, GL_UNSIGNED_INT for "r32ui"), `colorIsTexture` its kind, and
    /// `colorFormatClass` stays in 0..5: 3..5 for a four-channel entry 0, else 0..2, with the
    /// half or full float precision of a float entry 0 and the 8-bit class for every other
    /// (integer, sRGB, normalized of any size, r11g11b10f). The filters are GL_NEAREST for an
    /// integer or full float entry 0, GL_LINEAR otherwise; integer attachments are always bound
    /// with GL_NEAREST, as only those sample. `needsPassThroughProgram` is set when some entry
    /// is float.
    bool colorsListed;
    /// The depth texture's compare function ("compare=", GL_NONE for none): the build gives the
    /// depth texture GL_TEXTURE_COMPARE_MODE GL_COMPARE_REF_TO_TEXTURE with it and linear
    /// filters, which `bindDepthTexture` keeps (sample it with sampler2DShadow, or
    /// sampler2DRectShadow for rectangle textures). With a depth renderbuffer or no depth it has
    /// no effect, said on one line at build. Every parse starts it at GL_NONE.
    GLenum depthCompareFunction;

    /// The configuration as a layout: what the members describe now (no tokens; every field).
    quorlith::Layout layout() const;
    /// Reads a parsed layout into the configuration on top of the current values, exactly as
    /// `parseModeString` of its string does: only the fields it set are written. Makes no
    /// OpenGL call and prints nothing.
    void applyLayout(const quorlith::Layout& layout);

    /// Starts again from `modeString` alone: deletes what the object owns (its framebuffers,
    /// attachments and pass-through program) in its own context, as reinitialize and the
    /// destructor would, then takes the constructor's values and reads `modeString`. Afterwards
    /// the object is one newly constructed from `modeString`: not initialized, no pass-through
    /// program, 512 x 512, no context of its own. Outside its own context nothing is deleted
    /// (the destructor's rule, line included) and the object starts again all the same.
    void reset(const char* modeString);

    /// The console lines the latest `initialize` or `reinitialize` printed, in order (the
    /// status line once per time printed). Empty before the first.
    const std::vector<quorlith::Message>& latestBuildMessages() const { return buildMessages; }
    /// Whether the latest build printed the line `id`.
    bool printedInLatestBuild(quorlith::Message id) const;

    /// Makes every color attachment of the built object a draw buffer of its framebuffer (and of
    /// its multisample one): framebuffer state, kept until the next build, so that a shader
    /// writing gl_FragData[i] or several outputs reaches every attachment between
    /// `beginRendering` and `endRendering`. A "colors" layout has it from its build; for an
    /// "rgba"/"rgb" layout it is this call (otherwise such a layout draws into attachment 0
    /// only). Leaves the caller's framebuffer bindings as they were; needs glDrawBuffers
    /// (OpenGL 2.0 or ARB_draw_buffers). Nothing on an object that is not built or has no color.
    void drawIntoAllColorAttachments();

  private:
    /// The formats an image was specified with: internal format, and pixel format and type of
    /// its (empty) texture upload.
    struct ImageFormat {
        GLenum internalFormat = 0;
        GLenum format = 0;
        GLenum type = 0;
    };
    /// What one build made, as its teardown deletes it: its layout (kinds, formats, counts) and
    /// its names. Written by the build once it has made them, read by teardown and the binds; a
    /// parse, or a caller writing the public members, changes nothing here.
    struct BuiltObjects {
        quorlith::Layout layout; ///< no attachments once torn down
        GLuint framebuffer = 0;
        GLuint colors[maxColorAttachments] = {};
        GLuint depthStencil = 0; ///< 0: no depth object
        GLuint multisampleFramebuffer = 0;
        std::int32_t multisampleColorCount = 0;
        GLuint multisampleColors[maxColorAttachments] = {};
        GLuint multisampleDepthStencil = 0;
        bool multisampleStencil = false; ///< its depth renderbuffer is the stencil one too
        std::int32_t sampleCount = 0;    ///< of the multisample renderbuffers

        /// How many color attachments the build made (0 without color).
        std::int32_t colorCount() const {
            return layout.hasColor ? layout.colorAttachmentCount : 0;
        }
        /// Whether color attachment `index` was made, as a texture.
        bool colorIsTexture(int index) const {
            return index >= 0 && index < colorCount() && layout.colors[index].isTexture;
        }
        /// Whether some color attachment the build made is a texture (`texture`), or a
        /// renderbuffer.
        bool hasColorOfKind(bool texture) const {
            for (int index = 0; index < colorCount(); ++index) {
                if (layout.colors[index].isTexture == texture) {
                    return true;
                }
            }
            return false;
        }
        bool depthIsTexture() const { return layout.depthIsTexture; }
        GLenum textureTarget() const { return layout.textureTarget; }
        /// How each image was specified, so that a resize specifies it again exactly so.
        ImageFormat colorFormat(int index) const {
            const quorlith::ColorFormat& color = layout.colors[index];
            return {color.internalFormat, color.format, color.type};
        }
        ImageFormat depthStencilFormat() const {
            return {layout.depthInternalFormat, layout.depthFormat, layout.depthType};
        }
        /// The depth object is attached as the stencil too.
        bool stencil() const { return layout.hasDepth && layout.hasStencil; }
        /// Layers and levels as built (lowered to what the target and the GL allow).
        std::int32_t layerCount() const { return layout.layerCount; }
        std::int32_t levelCount() const { return layout.levelCount; }
        std::int32_t levelsAsked = 1; ///< what the parse asked, allLevels included
    };

    /// The OpenGL calls for the kind of context the object was last built in (the
    /// compatibility ones before its first build).
    const quorlith::detail::ContextPath& gl() const;
    /// Whether the object owns GL objects, which then live in `ownContext`.
    bool ownsGlObjects() const { return initialized || passThroughProgramCreated; }
    /// Whether `operation` may make GL calls now: while the object owns nothing, or with its own
    /// context current. Otherwise prints the ownership line, the first time only, and is false.
    bool inOwnContext(const char* operation) const;
    /// Whether `ownContext` is current: one question to the window system it was made current
    /// through, or none under a VouchedContext.
    bool ownContextIsCurrent() const;
    /// Prints the ownership line for `operation`, the first time only.
    void reportForeignContext(const char* operation) const;
    /// The destructor's and reset's rule: with the object's own context current its GL objects
    /// are deleted; in another context the ownership line is printed; with no context current
    /// at all (GLUT's exit after the window's context is gone) nothing is said.
    bool mayDeleteOwnedObjects(const char* operation) const;
    /// A first build, once the ownership check has passed: `sameContext` when the object was
    /// built before in the context current now, whose kind it then knows already.
    bool build(int width, int height, bool sameContext);
    /// Tears the latest build down and builds `modeString` in the same context.
    void rebuild(int width, int height, const char* modeString);

    void restoreConstructorValues();
    void createListedColorAttachments();
    void specifyColorAttachment(int index, const quorlith::ColorFormat& format);
    void deselectColorBuffersWithoutColor();
    void setAllDrawBuffers(std::int32_t count) const;
    void deleteOwnedObjects(const char* endedBy);
    void createPassThroughProgram();
    void limitColorAttachmentCount();
    void chooseColorFormat();
    void createColorTextures();
    void createColorRenderbuffers();
    void attachColorTexture(int index);
    void createDepthAttachment();
    void createStencilAttachment();
    void attachDepthStencilObject(GLenum attachmentPoint);
    void recordLayoutObjects();
    void deleteAttachments();
    void deleteFramebuffer();
    /// Binds `name` to `target` with the sampling parameters; `filter` other than GL_NONE
    /// replaces both filters (an integer attachment, a compared depth texture).
    void bindAttachmentTexture(GLuint name, GLenum target, GLenum filter);
    bool checkFramebufferStatus();
    /// Reads a region of the attachment `readBuffer` names into `pixels`, or into pixel-pack
    /// buffer `packBuffer` at offset 0 when it is not 0.
    bool readRegion(GLenum readBuffer, int x, int y, int width, int height, GLenum format,
                    GLenum type, void* pixels, GLuint packBuffer) const;
    /// Whether a read of a region of color attachment `index` (or of the depth attachment for
    /// index -1) may go ahead: prints the refusal line for `operation` when it may not.
    bool readIsLegal(const char* operation, int index, int x, int y, int width, int height,
                     GLenum format, GLenum type) const;
    template <typename Value> bool clearColor(int index, const Value* value);
    /// Starts a read of color attachment `index`, or of the depth attachment for -1, once the
    /// checks have passed.
    PendingRead startRead(const char* operation, int index, int x, int y, int width, int height,
                          GLenum format, GLenum type);
    /// Ends every read the object has started and not finished, deleting their fences and the
    /// pool's buffers; their handles finish as failed, naming `endedBy`.
    void endPendingReads(const char* endedBy);

    void createMultisampleFramebuffer();
    bool limitSampleCount();
    void attachMultisampleRenderbuffer(GLenum attachmentPoint, GLuint name, GLenum internalFormat);
    void recordMultisampleObjects();
    void deleteMultisampleObjects();
    void markUnresolved();
    void resolveMarkedColor(int index) const;
    void resolveMarkedDepthStencil() const;
    void resolveMarked(std::uint32_t colorAttachments, bool depthStencil) const;
    void bindOwnRenderbuffer(GLuint name);
    void restoreCallersRenderbuffer();

    bool settleTargetsLayersAndLevels(int width, int height);
    static int fullChainLevels(GLenum target, int width, int height, int layers);
    GLenum depthTextureTarget(GLenum target) const;
    int layersAt(int level) const;
    void specifyTexture(GLenum target, const ImageFormat& image, int width, int height, int layers,
                        int levels);
    void attachTexture(GLenum framebufferTarget, GLenum attachmentPoint, GLenum target, GLuint name,
                       int layer, int level) const;
    void attachSelection(GLenum framebufferTarget) const;
    void applyTextureParameters(GLenum target);
    GLint largestSize() const;
    void specifyImages(int width, int height);
    void checkResizedStatus();

    GLenum framebufferStatus; ///< see status()
    /// What `endRendering` drew into the multisample framebuffer and no resolve has copied yet:
    /// bit i for color attachment i, and the depth (and stencil) attachment. Mutable because the
    /// const reads resolve what they read: the images a caller can see through the object do
    /// not change, only the moment the copy is made, and every GL state the copy touches is put
    /// back.
    mutable std::uint32_t unresolvedColorAttachments;
    mutable bool depthStencilUnresolved;
    const quorlith::detail::ContextPath* contextPath; ///< chosen by initialize
    /// The context current at the latest build, which owns the object's GL objects.
    quorlith::detail::ContextIdentity ownContext;
    /// Whether the line of a call outside that context has been printed.
    mutable bool foreignContextReported;
    BuiltObjects built; ///< what the latest build made, until its teardown
    std::vector<quorlith::Message> buildMessages; ///< see latestBuildMessages()
    /// Every color attachment is a draw buffer of the object's framebuffers (see
    /// drawIntoAllColorAttachments); a resolve then puts them back so.
    bool allDrawBuffers;
    /// The caller's GL_FRAMEBUFFER_SRGB, saved by a beginRendering that enabled it.
    bool callersFramebufferSrgb;
    int selectedLayer = 0; ///< see setRenderLayer
    int selectedLevel = 0;
    /// The layer and level the attachments have now; mutable because the const reads attach
    /// the selection before they read, like their resolve.
    mutable int attachedLayer = 0;
    mutable int attachedLevel = 0;
    /// The caller's GL_RENDERBUFFER_BINDING, saved by a build before it binds its first
    /// renderbuffer and bound again before the build returns.
    GLint callersRenderbuffer = 0;
    bool callersRenderbufferSaved = false;
    /// Between a beginRendering and its endRendering; a nested begin is refused.
    bool renderingInProgress = false;
    /// Whether the line of a refused nested begin has been printed.
    bool nestedBeginReported = false;
    /// The reads started and not finished, and the pool of pixel-pack buffers; shared with the
    /// handles only so that a handle can end its read without a GL call, or find that its
    /// object is gone.
    std::shared_ptr<quorlith::detail::AsyncReads> asyncReads;
    /// Whether the latest parse named "target=rect" itself, rather than leaving the default: an
    /// OpenGL ES context, which has no rectangle textures, takes a string without the key as 2D
    /// and refuses an explicit rect.
    bool rectangleTargetNamed = false;
    /// What the context of the latest build offers (see ContextFeatures).
    quorlith::detail::ContextFeatures contextFeatures;
};
