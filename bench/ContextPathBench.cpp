// Benchmarks of the class in the two kinds of context it knows, each beside the same work written
// by hand in core GL calls, on EGL's surfaceless platform (no window, no X server):
//   profile/P/rebuild/L     one reinitialize of layout L at 1024 x 768, glFinish inside
//   profile/P/readback/L    one readColorAttachment of attachment 0 (RGBA float), glFinish inside
//   profile/P/resizeAgainstRebuild/L  one resize between 1024 x 768 and half of it, beside a
//                           reinitialize between the same sizes
//   profile/P/cubeFaces     the six faces of a 512 x 512 color and depth cube attached and cleared
//   profile/P/mipChain      generateMipmaps of a 1024 x 1024 2D texture (eleven levels)
// and the small calls, "rgba=8t depth=24t", where what the class adds to each call shows:
//   profile/P/callLoop      1000 rounds of bindColorTexture(0), beginRendering, endRendering on
//                           a 64 x 64 object, beside the very same GL calls by hand; one
//                           glFinish per timed round, not per round of calls
//   profile/P/rebuild/SxS   a batch of 32 reinitializes at 64 x 64 or 128 x 128
//   profile/P/readback/SxS  a batch of 32 readColorAttachment of attachment 0 as RGBA bytes
//   .../vouched             each of these with the class's calls of a round made under one
//                           quorlith::VouchedContext: what a call costs without the question
//                           which context is current
// whose times are per timed round: counter operationsPerRound (1000 or 32; 1 for the large
// rows) gives the figure of one call. P is "compatibility" (the default profile of an EGL context) or "core" (a 3.3 core
// profile). Each iteration (a round) times the class and the hand-written calls one after the
// other, alternating which goes first; the benchmark's time is the class's, and the counters
// rawGl (the median raw round, ms), classOverRawGl (the median over the pairs of rounds, one
// with the class first and one with it second, of the class's time over the raw time of the
// same pair) and ratioP25, ratioP75 (the quartiles of those ratios: their spread) hold the
// reference. Freed memory stays in the process
// (bench::keepFreedMemoryInProcess, first in main; "allocator" in the results' context). A
// benchmark whose GL work went wrong (a GL error, a console line, an incomplete layout, a
// reference that reads other values, or leaves other state) reports an error, and the program
// fails.
#include <quorlith/FramebufferObject.h>

#include "Pairing.h"
#include "ProfileContext.h"
#include "StdoutCapture.h"
#include "SurfacelessContext.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bench {

bool anyFault = false;

const char* nameOf(Profile profile) {
    return profile == Profile::core ? "core" : "compatibility";
}

// ---------------------------------------------------------------------------------------------
// Contexts

namespace {

void* contexts[2] = {nullptr, nullptr};
int currentProfile = -1;

} // namespace

// Makes the context of `profile` current, creating it on first use. GLEW's entry points and
// flags are globals of the process, so they are loaded again for the context now current.
bool useContext(Profile profile) {
    const int index = static_cast<int>(profile);
    if (currentProfile == index) {
        return true;
    }
    if (contexts[index] == nullptr) {
        quorlith::SurfacelessContextRequest request;
        request.core = profile == Profile::core;
        quorlith::SurfacelessFailure failure = quorlith::SurfacelessFailure::none;
        contexts[index] = quorlith::createSurfacelessContext(request, failure);
    }
    if (contexts[index] == nullptr || !quorlith::makeSurfacelessContextCurrent(contexts[index])) {
        return false;
    }
    glewExperimental = GL_TRUE;
    const GLenum glew = glewInit();
    if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY) {
        return false;
    }
    currentProfile = index;
    return true;
}

} // namespace bench

using namespace bench;

namespace {

constexpr int width = 1024;
constexpr int height = 768;

// ---------------------------------------------------------------------------------------------
// The layouts and their hand-written form

struct Layout {
    const char* modeString;
    GLenum colorInternalFormat; ///< of every color texture
    GLenum colorType;           ///< of its upload
    int colorCount;
    bool depthStencil; ///< a packed depth-stencil texture, else a 24-bit depth texture
};

const Layout layouts[] = {
    {"rgba=4x8t depth=24t stencil=t", GL_RGBA8, GL_UNSIGNED_BYTE, 4, true},
    {"rgba=32t depth=24t", GL_RGBA32F, GL_FLOAT, 1, false},
    {"rgba=32t depth=24t target=2d", GL_RGBA32F, GL_FLOAT, 1, false},
};

// The same framebuffer as a careful engineer makes it in core GL: textures with sized formats,
// their sampling parameters, attached, one status check per stage as the class makes them.
class RawFramebuffer {
  public:
    RawFramebuffer(const Layout& layout, GLenum target, int width, int height)
        : layout(layout), target(target), targetWidth(width), targetHeight(height) {
        build();
    }
    ~RawFramebuffer() { release(); }
    RawFramebuffer(const RawFramebuffer&) = delete;
    RawFramebuffer& operator=(const RawFramebuffer&) = delete;

    void rebuild() {
        release();
        build();
    }

    /// All of color attachment 0 as RGBA of `type`.
    template <typename Pixel> void read(std::vector<Pixel>& pixels, GLenum type) const {
        GLint savedFramebuffer = 0;
        GLint savedAlignment = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &savedFramebuffer);
        glGetIntegerv(GL_PACK_ALIGNMENT, &savedAlignment);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, targetWidth, targetHeight, GL_RGBA, type, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, savedAlignment);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer));
    }

    GLuint name() const { return framebuffer; }
    GLuint color(int index) const { return colors[index]; }
    bool isComplete() const { return complete; }

  private:
    void makeTexture(GLuint texture, GLenum internalFormat, GLenum format, GLenum type) const {
        glBindTexture(target, texture);
        glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        const GLint filter = type == GL_FLOAT ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
        glTexImage2D(target, 0, static_cast<GLint>(internalFormat), targetWidth, targetHeight, 0,
                     format, type, nullptr);
    }

    void build() {
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenTextures(layout.colorCount, colors);
        complete = true;
        for (int index = 0; index < layout.colorCount; ++index) {
            makeTexture(colors[index], layout.colorInternalFormat, GL_RGBA, layout.colorType);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index, target,
                                   colors[index], 0);
            complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        glGenTextures(1, &depth);
        if (layout.depthStencil) {
            makeTexture(depth, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, target, depth, 0);
        } else {
            makeTexture(depth, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, target, depth, 0);
        }
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(target, 0);
    }

    void release() {
        glDeleteTextures(layout.colorCount, colors);
        glDeleteTextures(1, &depth);
        glDeleteFramebuffers(1, &framebuffer);
    }

    const Layout& layout;
    GLenum target;
    int targetWidth;
    int targetHeight;
    GLuint framebuffer = 0;
    GLuint colors[4] = {};
    GLuint depth = 0;
    bool complete = false;
};

// ---------------------------------------------------------------------------------------------
// Timing

// What went wrong in the benchmark's GL work, or empty.
std::string faultOf(const FramebufferObject& object, const RawFramebuffer& raw, Profile profile,
                    const std::vector<std::string>& lines) {
    if (!lines.empty()) {
        return "console: " + lines.front();
    }
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        return "GL error " + std::to_string(error);
    }
    if (!object.isComplete() || !raw.isComplete()) {
        return "framebuffer incomplete";
    }
    if (object.usesCoreProfile() != (profile == Profile::core)) {
        return "the class took the other path";
    }
    return "";
}

using bench::secondsOf;
using bench::timeBesideRaw;

void reportFault(benchmark::State& state, const std::string& fault) {
    if (!fault.empty()) {
        state.SkipWithError(fault.c_str());
        anyFault = true;
    }
}

// Width, height and internal format of level 0 of texture `name` of `target`.
std::array<GLint, 3> imageOf(GLenum target, GLuint name) {
    std::array<GLint, 3> values = {};
    glBindTexture(target, name);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &values[0]);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &values[1]);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_INTERNAL_FORMAT, &values[2]);
    glBindTexture(target, 0);
    return values;
}

// How a rebuild or read row runs: at what size, how many of them a timed round holds (one small
// rebuild or read takes microseconds, so a round of one would time glFinish and the clock), and
// whether the class's calls of a round are made under one VouchedContext.
struct Batch {
    int width;
    int height;
    int count;
    bool vouched;
};
constexpr Batch largeBatch = {width, height, 1, false};

// The vouch for a round of the class's calls, or none.
std::optional<quorlith::VouchedContext> vouchedIf(bool vouched) {
    return vouched ? std::make_optional<quorlith::VouchedContext>() : std::nullopt;
}

// The benchmark's times are per timed round; per call they are this much smaller.
void reportOperationsPerRound(benchmark::State& state, int operations) {
    state.counters["operationsPerRound"] = operations;
}

// Reinitializes of layout L beside raw rebuilds of the same objects; both must then hold color
// images of the same size and format.
void rebuild(benchmark::State& state, Profile profile, const Layout& layout, Batch batch) {
    if (!useContext(profile)) {
        state.SkipWithError("no EGL context of that profile");
        anyFault = true;
        return;
    }
    quorlith::StdoutCapture capture;
    FramebufferObject object(layout.modeString);
    object.initialize(batch.width, batch.height);
    RawFramebuffer raw(layout, object.textureTarget, batch.width, batch.height);
    timeBesideRaw(
        state,
        [&] {
            const std::optional<quorlith::VouchedContext> vouch = vouchedIf(batch.vouched);
            for (int i = 0; i < batch.count; ++i) {
                object.reinitialize(batch.width, batch.height, layout.modeString);
            }
        },
        [&] {
            for (int i = 0; i < batch.count; ++i) {
                raw.rebuild();
            }
        });
    std::string fault = faultOf(object, raw, profile, capture.finishLines());
    const std::array<GLint, 3> made = imageOf(object.textureTarget, object.colorAttachmentIds[0]);
    if (fault.empty() && (made != imageOf(object.textureTarget, raw.color(0)) ||
                          made[0] != batch.width || made[1] != batch.height)) {
        fault = "the raw rebuild made another color image";
    }
    reportFault(state, fault);
    reportOperationsPerRound(state, batch.count);
    state.SetLabel(layout.modeString);
}

// Reads of all of color attachment 0 as RGBA of `type` (Pixel its C type), beside the same raw
// read; both hold the same clear color and must read the same values.
template <typename Pixel>
void readback(benchmark::State& state, Profile profile, const Layout& layout, Batch batch,
              GLenum type) {
    if (!useContext(profile)) {
        state.SkipWithError("no EGL context of that profile");
        anyFault = true;
        return;
    }
    quorlith::StdoutCapture capture;
    FramebufferObject object(layout.modeString);
    object.initialize(batch.width, batch.height);
    RawFramebuffer raw(layout, object.textureTarget, batch.width, batch.height);
    for (const GLuint framebuffer : {object.framebufferId, raw.name()}) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const std::size_t values = 4 * static_cast<std::size_t>(batch.width) * batch.height;
    std::vector<Pixel> classPixels(values);
    std::vector<Pixel> rawPixels(values);
    bool read = true;
    timeBesideRaw(
        state,
        [&] {
            const std::optional<quorlith::VouchedContext> vouch = vouchedIf(batch.vouched);
            for (int i = 0; i < batch.count; ++i) {
                read = object.readColorAttachment(0, GL_RGBA, type, classPixels.data()) && read;
            }
        },
        [&] {
            for (int i = 0; i < batch.count; ++i) {
                raw.read(rawPixels, type);
            }
        });
    std::string fault = faultOf(object, raw, profile, capture.finishLines());
    // 8-bit color holds 0.75 as 191 / 255, as bytes and as floats.
    const double blue = type == GL_UNSIGNED_BYTE ? classPixels[2] / 255.0 : classPixels[2];
    if (fault.empty() && (!read || classPixels != rawPixels || std::fabs(blue - 0.75) > 0.01)) {
        fault = "the reads differ";
    }
    reportFault(state, fault);
    reportOperationsPerRound(state, batch.count);
    state.SetLabel(layout.modeString);
}

// ---------------------------------------------------------------------------------------------
// Cube faces, mip chains and resizing

constexpr int cubeSize = 512;

// What went wrong in the GL work of a benchmark without a RawFramebuffer, or empty.
std::string faultOf(const FramebufferObject& object, Profile profile,
                    const std::vector<std::string>& lines) {
    if (!lines.empty()) {
        return "console: " + lines.front();
    }
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        return "GL error " + std::to_string(error);
    }
    if (!object.isComplete()) {
        return "framebuffer incomplete";
    }
    return object.usesCoreProfile() == (profile == Profile::core) ? ""
                                                                  : "the class took the other path";
}

// A color cube with a depth cube, each face attached and cleared in turn: through the class
// (setRenderLayer, beginRendering, clear, endRendering) and by hand, with the same calls a
// careful engineer makes: the face attached, the viewport set and put back.
void cubeFaces(benchmark::State& state, Profile profile) {
    if (!useContext(profile)) {
        state.SkipWithError("no EGL context of that profile");
        anyFault = true;
        return;
    }
    quorlith::StdoutCapture capture;
    FramebufferObject object("rgba=8t depth=24t target=cube");
    object.initialize(cubeSize, cubeSize);

    GLuint textures[2] = {};
    glGenTextures(2, textures);
    const GLenum formats[2][3] = {{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
                                  {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT}};
    for (int t = 0; t < 2; ++t) {
        glBindTexture(GL_TEXTURE_CUBE_MAP, textures[t]);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        for (GLenum face = 0; face < 6; ++face) {
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0,
                         static_cast<GLint>(formats[t][0]), cubeSize, cubeSize, 0, formats[t][1],
                         formats[t][2], nullptr);
        }
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);

    timeBesideRaw(
        state,
        [&] {
            for (int face = 0; face < 6; ++face) {
                object.setRenderLayer(face);
                object.beginRendering(false);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                object.endRendering(false);
            }
        },
        [&] {
            for (GLenum face = 0; face < 6; ++face) {
                GLint viewport[4] = {};
                glGetIntegerv(GL_VIEWPORT, viewport);
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                       GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, textures[0], 0);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                       GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, textures[1], 0);
                glViewport(0, 0, cubeSize, cubeSize);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
            }
        });
    std::string fault = faultOf(object, profile, capture.finishLines());
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (fault.empty() && glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        fault = "the raw cube framebuffer is incomplete";
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(2, textures);
    reportFault(state, fault);
}

// A whole mip chain from a 1024 x 1024 level 0: generateMipmaps, and by hand glGenerateMipmap
// with the texture binding saved and put back.
void mipChain(benchmark::State& state, Profile profile) {
    if (!useContext(profile)) {
        state.SkipWithError("no EGL context of that profile");
        anyFault = true;
        return;
    }
    quorlith::StdoutCapture capture;
    FramebufferObject object("rgba=8t target=2d levels=all");
    object.initialize(1024, 1024);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 10);
    glBindTexture(GL_TEXTURE_2D, 0);
    timeBesideRaw(
        state, [&] { object.generateMipmaps(); },
        [&] {
            GLint saved = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved);
            glBindTexture(GL_TEXTURE_2D, texture);
            glGenerateMipmap(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(saved));
        });
    glDeleteTextures(1, &texture);
    reportFault(state, faultOf(object, profile, capture.finishLines()));
}

// Resizing between two sizes in place, against rebuilding at them: here the reference is the
// class's own reinitialize, which is what a resize replaces.
void resizeAgainstRebuild(benchmark::State& state, Profile profile, const Layout& layout) {
    if (!useContext(profile)) {
        state.SkipWithError("no EGL context of that profile");
        anyFault = true;
        return;
    }
    quorlith::StdoutCapture capture;
    FramebufferObject resized(layout.modeString);
    resized.initialize(width, height);
    FramebufferObject rebuilt(layout.modeString);
    rebuilt.initialize(width, height);
    bool large = true;
    bool rebuiltLarge = true;
    timeBesideRaw(
        state,
        [&] {
            large = !large;
            resized.resize(large ? width : width / 2, large ? height : height / 2);
        },
        [&] {
            rebuiltLarge = !rebuiltLarge;
            rebuilt.reinitialize(rebuiltLarge ? width : width / 2,
                                 rebuiltLarge ? height : height / 2, layout.modeString);
        });
    reportFault(state, faultOf(resized, profile, capture.finishLines()));
}

// ---------------------------------------------------------------------------------------------
// Small calls: what the class adds to calls that cost the GL little

// One color texture and a depth texture, at 64 x 64 and 128 x 128.
const Layout smallLayout = {"rgba=8t depth=24t", GL_RGBA8, GL_UNSIGNED_BYTE, 1, false};
constexpr int smallSizes[] = {64, 128};
constexpr int callLoopSize = 64;
// What one timed round holds: a round of one would time glFinish and the clock; these counts
// make them a small part of the round.
constexpr int callLoopRounds = 1000;
constexpr int smallBatch = 32;

// The sampling parameters of texture `name` of `target` (wrap S and T, min and mag filter).
std::array<GLint, 4> samplingOf(GLenum target, GLuint name) {
    std::array<GLint, 4> values = {};
    const GLenum parameters[4] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_MIN_FILTER,
                                  GL_TEXTURE_MAG_FILTER};
    glBindTexture(target, name);
    for (std::size_t i = 0; i < values.size(); ++i) {
        glGetTexParameteriv(target, parameters[i], &values[i]);
    }
    glBindTexture(target, 0);
    return values;
}

// Rounds of bindColorTexture(0), beginRendering(false), endRendering(false) on a built 64 x 64
// object, beside the very GL calls these make, in their order, written by hand: the texture
// bound with the object's four sampling parameters (in a compatibility context the target's
// fixed-function enable before and GL_REPLACE for the texture environment after, through the
// EXT framebuffer entry point), the caller's viewport saved, the object's set and its
// framebuffer bound, then the viewport put back and the window's framebuffer bound. The raw
// rounds bind a framebuffer and texture of their own, made as the class makes its.
void callLoop(benchmark::State& state, Profile profile, bool vouched) {
    if (!useContext(profile)) {
        state.SkipWithError("no EGL context of that profile");
        anyFault = true;
        return;
    }
    quorlith::StdoutCapture capture;
    FramebufferObject object(smallLayout.modeString);
    object.initialize(callLoopSize, callLoopSize);
    RawFramebuffer raw(smallLayout, object.textureTarget, callLoopSize, callLoopSize);
    const bool compatibility = profile == Profile::compatibility;
    const GLenum target = object.textureTarget;
    const GLint wrapS = static_cast<GLint>(object.wrapS);
    const GLint wrapT = static_cast<GLint>(object.wrapT);
    const GLint minFilter = static_cast<GLint>(object.minFilter);
    const GLint magFilter = static_cast<GLint>(object.magFilter);
    const GLuint texture = raw.color(0);
    const GLuint framebuffer = raw.name();
    const PFNGLBINDFRAMEBUFFERPROC bindFramebuffer =
        compatibility ? glBindFramebufferEXT : glBindFramebuffer;
    // A viewport of the caller's that both must put back.
    const GLint callersViewport[4] = {3, 5, 200, 100};
    glViewport(callersViewport[0], callersViewport[1], callersViewport[2], callersViewport[3]);

    timeBesideRaw(
        state,
        [&] {
            const std::optional<quorlith::VouchedContext> vouch = vouchedIf(vouched);
            for (int round = 0; round < callLoopRounds; ++round) {
                object.bindColorTexture(0);
                object.beginRendering(false);
                object.endRendering(false);
            }
        },
        [&] {
            for (int round = 0; round < callLoopRounds; ++round) {
                // bindColorTexture: rectangle and 2D textures have a fixed-function enable.
                if (compatibility) {
                    glEnable(target);
                }
                glBindTexture(target, texture);
                glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapS);
                glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapT);
                glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
                glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
                if (compatibility) {
                    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
                              static_cast<GLfloat>(GL_REPLACE));
                }
                // beginRendering
                GLint viewport[4] = {};
                glGetIntegerv(GL_VIEWPORT, viewport);
                glViewport(0, 0, callLoopSize, callLoopSize);
                bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                // endRendering
                glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
                bindFramebuffer(GL_FRAMEBUFFER, 0);
            }
        });

    std::string fault = faultOf(object, raw, profile, capture.finishLines());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint boundFramebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFramebuffer);
    if (fault.empty() &&
        (!std::equal(viewport, viewport + 4, callersViewport) || boundFramebuffer != 0)) {
        fault = "the caller's viewport or framebuffer is not back";
    }
    if (fault.empty() &&
        samplingOf(target, object.colorAttachmentIds[0]) != samplingOf(target, texture)) {
        fault = "the raw rounds sample their texture otherwise than the class";
    }
    reportFault(state, fault);
    reportOperationsPerRound(state, callLoopRounds);
    state.SetLabel(smallLayout.modeString);
}

void registerBenchmarks() {
    for (const Profile profile : {Profile::compatibility, Profile::core}) {
        const std::string prefix = std::string("profile/") + nameOf(profile) + "/";
        for (const Layout& layout : layouts) {
            benchmark::RegisterBenchmark((prefix + "rebuild/" + layout.modeString).c_str(), rebuild,
                                         profile, layout, largeBatch)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((prefix + "readback/" + layout.modeString).c_str(),
                                         readback<float>, profile, layout, largeBatch, GL_FLOAT)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(
                (prefix + "resizeAgainstRebuild/" + layout.modeString).c_str(),
                resizeAgainstRebuild, profile, layout)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark((prefix + "cubeFaces").c_str(), cubeFaces, profile)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((prefix + "mipChain").c_str(), mipChain, profile)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        for (const bool vouched : {false, true}) {
            const std::string suffix = vouched ? "/vouched" : "";
            benchmark::RegisterBenchmark((prefix + "callLoop" + suffix).c_str(), callLoop, profile,
                                         vouched)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            for (const int size : smallSizes) {
                const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
                const Batch batch = {size, size, smallBatch, vouched};
                benchmark::RegisterBenchmark((prefix + "rebuild/" + sizeName + suffix).c_str(),
                                             rebuild, profile, smallLayout, batch)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark((prefix + "readback/" + sizeName + suffix).c_str(),
                                             readback<unsigned char>, profile, smallLayout, batch,
                                             GL_UNSIGNED_BYTE)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::keepFreedMemoryInProcess();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    registerBenchmarks();
    registerCaptureBenchmarks();
    registerGBufferBenchmarks();
    // The renderer and its version go into the results, where the figures are read.
    if (useContext(Profile::compatibility)) {
        benchmark::AddCustomContext("gl_renderer",
                                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        benchmark::AddCustomContext("gl_version",
                                    reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return anyFault ? 1 : 0;
}
