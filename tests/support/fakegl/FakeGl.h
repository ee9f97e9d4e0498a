// A scripted stand-in for the OpenGL 1.1, GLU, GLX, EGL and GLEW entry points that
// FramebufferObject calls.
//
// A test binary links this library instead of libGL, libGLU and libGLEW. Every GL call is
// recorded with its arguments, in order, and the answers the "driver" gives (extension flags,
// GL_MAX_DRAW_BUFFERS, the viewport, pending errors, which internal formats leave the framebuffer
// incomplete, which context is current, whether freed names come back) come from a script that
// each test sets after reset(). The window-system queries (glXGetCurrentContext,
// eglGetCurrentContext) are answered but not recorded: they are no GL calls, and the streams the
// tests compare are the GL's. It models only what the class can observe: names, the format of
// each texture or renderbuffer, and what is attached to each attachment point of the bound
// framebuffer. It draws nothing.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace fakegl {

/// One recorded call. Numeric arguments are kept as doubles, which hold every 32-bit integer and
/// the float of glTexEnvf exactly. Pointer arguments are recorded as what they point to: the
/// names a glGen* call wrote or a glDelete* call read, 1 or 0 for pixel data present or null.
/// glProgramStringARB also keeps its program text in `text`.
struct Call {
    std::string name;
    std::vector<double> args;
    std::string text;
};

/// What the fake driver answers. reset() restores these defaults: an OpenGL 2.1 (so no context
/// flags or profile to ask for), eight draw buffers, four samples, a 640 x 480 viewport, no error
/// pending, every format accepted.
struct Script {
    /// Returned by glGetString(GL_VERSION); null answers a null pointer.
    const char* version = "2.1 Mesa";
    GLint contextFlags = 0;               ///< reported for GL_CONTEXT_FLAGS
    GLint profileMask = 0;                ///< reported for GL_CONTEXT_PROFILE_MASK
    GLint maxDrawBuffers = 8;             ///< reported for GL_MAX_DRAW_BUFFERS
    GLint maxSamples = 4;                 ///< reported for GL_MAX_SAMPLES_EXT
    GLint maxIntegerSamples = 4;          ///< reported for GL_MAX_INTEGER_SAMPLES
    GLint maxTextureSize = 8192;          ///< reported for GL_MAX_TEXTURE_SIZE
    GLint maxRectangleTextureSize = 8192; ///< reported for GL_MAX_RECTANGLE_TEXTURE_SIZE
    GLint maxRenderbufferSize = 8192;     ///< reported for GL_MAX_RENDERBUFFER_SIZE
    GLint maxArrayTextureLayers = 256;    ///< reported for GL_MAX_ARRAY_TEXTURE_LAYERS
    GLint max3DTextureSize = 256;         ///< reported for GL_MAX_3D_TEXTURE_SIZE
    GLint viewport[4] = {0, 0, 640, 480}; ///< reported for GL_VIEWPORT
    /// Internal formats that make the framebuffer incomplete while any attachment has one.
    std::set<GLint> rejectedFormats;
    /// Status reported while an attachment has a rejected format.
    GLenum rejectedStatus = GL_FRAMEBUFFER_UNSUPPORTED_EXT;
    /// Status reported while an attachment is a multisample renderbuffer (and none has a
    /// rejected format).
    GLenum multisampleStatus = GL_FRAMEBUFFER_COMPLETE_EXT;
    /// Statuses for the next status checks, taken from the front before anything else is
    /// looked at; once empty, the attachments decide.
    std::deque<GLenum> statuses;
    /// Codes for the next glGetError calls, front first; GL_NO_ERROR once empty.
    std::deque<GLenum> errors;
    /// The context glXGetCurrentContext reports as current: 0 for none, any other number names
    /// one context, so a test makes "another context" current by changing the number.
    int glxContext = 1;
    /// The same for eglGetCurrentContext.
    int eglContext = 0;
    /// Whether a glGen* call hands out the smallest name of its kind deleted earlier before a
    /// fresh one, as most GPU drivers do (Mesa does not). Off, names never repeat.
    bool reusesFreedNames = false;
    /// The extensions glGetString(GL_EXTENSIONS) lists.
    std::vector<std::string> extensionNames;
    /// Reported for GL_IMPLEMENTATION_COLOR_READ_FORMAT and _TYPE (OpenGL ES's own read pair).
    GLint implementationReadFormat = GL_RGBA;
    GLint implementationReadType = GL_UNSIGNED_BYTE;
    /// Results of the next glClientWaitSync calls, front first; GL_ALREADY_SIGNALED once empty.
    std::deque<GLenum> waitResults;
};

/// The script of the current test. Change it after reset(), before the code under test runs.
Script& script();

/// The GLEW extension flags the class reads. They are GLEW's own global variables, read without
/// any call, so they are set here rather than through the script; reset() sets them all.
struct Extensions {
    bool framebufferObject = true;       ///< GLEW_EXT_framebuffer_object
    bool packedDepthStencil = true;      ///< GLEW_EXT_packed_depth_stencil
    bool multiDrawArrays = true;         ///< GLEW_EXT_multi_draw_arrays
    bool framebufferBlit = false;        ///< GLEW_EXT_framebuffer_blit (separate read binding)
    bool pixelBufferObject = false;      ///< GLEW_ARB_pixel_buffer_object
    bool framebufferMultisample = false; ///< GLEW_EXT_framebuffer_multisample
    bool textureRectangle = true;        ///< GLEW_ARB_texture_rectangle
    bool fragmentProgram = true;         ///< GLEW_ARB_fragment_program
    /// Whether GLEW loaded the core framebuffer entry points (glGenFramebuffers, ...).
    bool coreFramebufferEntryPoints = true;
    bool version31 = true; ///< GLEW_VERSION_3_1
    bool version32 = true; ///< GLEW_VERSION_3_2 (fences are core from 3.2)
    bool sync = false;     ///< GLEW_ARB_sync
    /// GLEW_ARB_texture_cube_map_array (cube-map arrays before OpenGL 4.0).
    bool textureCubeMapArray = false;
    /// Whether GLEW loaded glClearBuffer*v and glDrawBuffers (OpenGL 3.0 and 2.0).
    bool clearBuffer = true;
    /// Whether GLEW loaded the core entry points of layered targets and mip chains:
    /// glTexImage3D, glFramebufferTextureLayer, glFramebufferTexture and glGenerateMipmap.
    bool layeredTargets = false;
};
void setExtensions(const Extensions& extensions);

/// Clears the call log and the fake objects, restores the default script, and restarts the
/// generated names at 1 (one counter for every kind of object, so names never repeat unless
/// the script asks for freed names to be reused).
void reset();

/// Forgets the calls recorded so far (and the window-system queries counted) but keeps the
/// objects, names and script, so that a test can look only at what one operation does on an
/// object built before.
void clearLog();

/// Every call since the last reset() or clearLog(), in order.
const std::vector<Call>& calls();
/// The calls named `name`, in order.
std::vector<Call> callsNamed(const std::string& name);
/// How many calls named `name` were made.
std::size_t countOf(const std::string& name);
/// The arguments of the n-th (0-based) call named `name`; fails the test and returns an empty
/// list if there is no such call.
std::vector<double> argsOf(const std::string& name, std::size_t n);
/// Position in calls() of the n-th (0-based) call named `name`, or calls().size() if none.
std::size_t positionOf(const std::string& name, std::size_t n);

/// The value of a glPixelStorei parameter (GL's default until the class sets it).
GLint pixelStore(GLenum parameter);
/// Its value when glReadPixels was last called.
GLint pixelStoreAtLastRead(GLenum parameter);

/// The framebuffers bound for drawing and for reading (GL_FRAMEBUFFER_EXT binds both).
GLuint drawFramebuffer();
GLuint readFramebuffer();
/// How often the class asked the window system which context is current (glXGetCurrentContext,
/// eglGetCurrentContext) since the last reset() or clearLog().
std::size_t windowSystemQueries();
/// The renderbuffer bound to GL_RENDERBUFFER_EXT (0 once it is deleted, as in GL).
GLuint boundRenderbuffer();
/// The read buffer and the draw buffer of framebuffer `name`, as the class last set them
/// (GL_COLOR_ATTACHMENT0_EXT for a framebuffer object until then, GL_BACK for the window).
GLenum readBufferOf(GLuint name);
GLenum drawBufferOf(GLuint name);

/// Draw buffer `slot` (0..15) of framebuffer `name`, as glDrawBuffer or glDrawBuffers set it.
GLenum drawBufferSlotOf(GLuint name, int slot);

/// The pixel-pack buffer bound now (glBindBuffer, glBindBufferARB), and the size of a buffer's
/// store as glBufferData last gave it (0 for a buffer never given one).
GLuint packBuffer();
GLsizeiptr bufferSize(GLuint name);
/// Fences made by glFenceSync and not deleted yet.
std::size_t liveFences();
/// Buffers made and not deleted yet.
std::size_t liveBuffers();

/// Builds an argument list to compare with Call::args from enumerants, names and sizes.
template <typename... Values> std::vector<double> args(Values... values) {
    return {static_cast<double>(values)...};
}

} // namespace fakegl
