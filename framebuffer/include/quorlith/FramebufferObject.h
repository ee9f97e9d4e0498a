// FramebufferObject: one OpenGL framebuffer object with its attachments, described by a short
// mode string such as "rgba=4x8t depth=24t stencil=t" (its grammar: quorlith/Layout.h).
//
// Does: records a layout without touching OpenGL; once a context is current, builds the
// framebuffer, up to sixteen color attachments, a depth attachment and a stencil packed with it
// (textures or renderbuffers), falling back through float formats until it is complete, and a
// multisample twin resolved on use; redirects drawing into itself; binds its attachments.
// Does not: throw, return error codes, own or make a context, choose draw buffers for layouts
// of today's keys (an "rgba=4x..." layout draws only into attachment 0 unless the caller sets
// glDrawBuffers). Problems are printed to standard output, one flushed line each (the table of
// quorlith::Message), and the caller goes on.
// The caller's contract: a context current on the calling thread, the one the object was first
// built in, for every call that touches GL (calls from another context do nothing and say so
// once); glewInit done there before `initialize` (glewExperimental in a core context; under EGL
// Debian's GLEW returns 4, GLEW_ERROR_NO_GLX_DISPLAY, after loading everything); this header
// before any other GL header (it includes <GL/glew.h>); `isComplete()` checked after a build.
// The guide (kinds of context, multisampling, ownership, extensions): docs/framebuffer.md.
#pragma once

#include <GL/glew.h>

#include <quorlith/Layout.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorlith::detail {
struct ContextPath;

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
    depthResetForStencil, ///< "WARNING: reset internal depth attachment format to 24 Bit ..."
    stencilWithoutDepth,  ///< "ERROR: FBO stencil attachment is currently only supported ..."
    framebufferStatus,    ///< "FramebufferObject ERROR: %s" (a status name)
    sampleLimit,          ///< "WARNING: ... only supports up to %d samples. ..."
    outsideOwnContext,    ///< "ERROR: FramebufferObject::%s - called outside the OpenGL ..."
};
/// Number of Message ids.
constexpr int messageCount = static_cast<int>(Message::outsideOwnContext) + 1;

/// The printf format of a console line, byte for byte as printed (newline included).
const char* messageFormat(Message id);

/// The two kinds of context the class builds in (see docs/framebuffer.md).
enum class ContextKind {
    compatibility, ///< a compatibility profile, or any GL before 3.0: EXT entry points
    core,          ///< a core profile (3.2+) or a forward-compatible context (3.0+)
};

} // namespace quorlith

class FramebufferObject {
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
    /// "rgb=16t depth=24t".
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
    /// a compatibility context only).
    void beginRendering(bool usePassThroughProgram);
    /// Undoes `beginRendering`: restores the saved viewport, binds the window's framebuffer and
    /// disables the pass-through program when `beginRendering` enabled it. A multisampled object
    /// marks its attachments for resolving on use.
    void endRendering(bool usePassThroughProgram);
    /// Enables `textureTarget` and binds color attachment `index` with the object's sampling
    /// parameters and GL_REPLACE (in a core context: binds it and sets the parameters only). An
    /// index that names no color texture of the latest build (past its count, or a
    /// renderbuffer) binds texture 0. Resolves the attachment first when it is
    /// marked.
    void bindColorTexture(int index);
    /// Enables `textureTarget` and binds the depth attachment, like `bindColorTexture`: texture
    /// 0 when the latest build made no depth texture.
    void bindDepthTexture();
    /// Attachment width in pixels: the far s coordinate of a rectangle texture (1 for a 2D one).
    std::uint32_t width() const { return static_cast<std::uint32_t>(attachmentWidth); }
    /// Attachment height in pixels: the far t coordinate of a rectangle texture (1 for a 2D one).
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
    /// x `height()` pixels of `format` and `type`, bottom row first, rows tightly packed (pack
    /// alignment 1), into client memory even while a pixel-pack buffer is bound. Leaves the
    /// caller's framebuffer bindings, read buffer, pack buffer, pixel-pack state and texture
    /// bindings as they were. Returns false and writes nothing when `pixels` is null, the object
    /// is not initialized, `index` names no attachment or the framebuffer is not complete.
    /// Resolves the attachment first when it is marked.
    /// Uses EXT_framebuffer_blit's read binding and ARB_pixel_buffer_object when present, to
    /// leave more of the caller's state alone.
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

    // -----------------------------------------------------------------------------------------
    // The layout in words

    /// The canonical mode string of what a build of the configuration makes: `layout()`'s
    /// quorlith::Layout::describe(). A stencil is said only with depth, of the depth object's
    /// kind, with 24-bit depth ("depth=16t stencil" builds "depth=24t stencil=t"). Makes no
    /// OpenGL call.
    std::string describe() const;

    // -----------------------------------------------------------------------------------------
    // The layout as a value

    /// The format of each color attachment, filled by every parse (a "rgba"/"rgb" token fills
    /// all sixteen alike). Entry 0 holds what `colorInternalFormat`, `colorFormat`, `colorType`
    /// and `colorIsTexture` hold; where a caller has written those since, they win.
    quorlith::ColorFormat colorAttachmentFormats[maxColorAttachments];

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

  private:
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

        /// How many color attachments the build made (0 without color).
        std::int32_t colorCount() const {
            return layout.hasColor ? layout.colorAttachmentCount : 0;
        }
        /// Whether color attachment `index` was made, as a texture.
        bool colorIsTexture(int index) const {
            return index >= 0 && index < colorCount() && layout.colors[index].isTexture;
        }
    };

    /// The OpenGL calls for the kind of context the object was last built in (the
    /// compatibility ones before its first build).
    const quorlith::detail::ContextPath& gl() const;
    /// Whether the object owns GL objects, which then live in `ownContext`.
    bool ownsGlObjects() const { return initialized || passThroughProgramCreated; }
    /// Whether `operation` may make GL calls now: while the object owns nothing, or with its own
    /// context current. Otherwise prints the ownership line, the first time only, and is false.
    bool inOwnContext(const char* operation) const;

    void restoreConstructorValues();
    void deleteOwnedObjects();
    void createPassThroughProgram();
    void limitColorAttachmentCount();
    void createColorTextures();
    void createColorRenderbuffers();
    void attachColorTexture(int index);
    void createDepthAttachment();
    void createStencilAttachment();
    void attachDepthStencilObject(GLenum attachmentPoint);
    void recordLayoutObjects();
    void deleteAttachments();
    void deleteFramebuffer();
    void bindAttachmentTexture(GLuint name);
    bool checkFramebufferStatus();
    bool readAttachment(GLenum readBuffer, GLenum format, GLenum type, void* pixels) const;

    void createMultisampleFramebuffer();
    bool limitSampleCount();
    void attachMultisampleRenderbuffer(GLenum attachmentPoint, GLuint name, GLenum internalFormat);
    void recordMultisampleObjects();
    void deleteMultisampleObjects();
    void markUnresolved();
    void resolveMarkedColor(int index) const;
    void resolveMarkedDepthStencil() const;
    void resolveMarked(std::uint32_t colorAttachments, bool depthStencil) const;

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
};
