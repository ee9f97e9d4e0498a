// Benchmarks of the class in an OpenGL ES 3.2 context (EGL surfaceless, no window, no X server),
// through its libepoxy build, each beside the same work written by hand in ES calls:
//   profile/es/rebuild/L   one reinitialize of layout L at 1024 x 768, glFinish inside
//   profile/es/readback/L  one readColorAttachment of attachment 0 in the pair ES reads it as
//                          (RGBA bytes for 8-bit color, RGBA floats for float), glFinish inside
// Each iteration (a round) times the class and the hand-written calls one after the other,
// alternating which goes first; the benchmark's time is the class's, and the counters rawGl (the
// median raw round, ms), classOverRawGl (the median over the pairs of rounds, one of each order,
// of the class's time over the raw time of the same pair) and ratioP25, ratioP75 (the quartiles
// of those ratios) hold the reference. Freed memory stays in the process (bench::keepFreedMemoryInProcess, first in main;
// "allocator" in the results' context). A benchmark whose GL work
// went wrong (a GL error, a console line, an incomplete layout, a reference that reads other
// values) reports an error, and the program fails.
#include <quorlith/FramebufferObject.h>

#include "Pairing.h"
#include "StdoutCapture.h"
#include "SurfacelessContext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int width = 1024;
constexpr int height = 768;
bool anyFault = false;

bool makeEsContext() {
    quorlith::SurfacelessContextRequest request;
    request.openGLES = true;
    request.majorVersion = 3;
    request.minorVersion = 2;
    quorlith::SurfacelessFailure failure = quorlith::SurfacelessFailure::none;
    void* context = quorlith::createSurfacelessContext(request, failure);
    return context != nullptr && quorlith::makeSurfacelessContextCurrent(context);
}

// ---------------------------------------------------------------------------------------------
// The layouts and their hand-written form

struct Layout {
    const char* modeString;
    GLenum colorInternalFormat; ///< of every color texture
    GLenum colorType;           ///< of its upload, and of the read
    int colorCount;
    bool depthStencil; ///< a packed depth-stencil texture, else a 24-bit depth texture
};

const Layout layouts[] = {
    {"rgba=4x8t depth=24t stencil=t", GL_RGBA8, GL_UNSIGNED_BYTE, 4, true},
    {"rgba=32t depth=24t", GL_RGBA32F, GL_FLOAT, 1, false},
    {"rgba=16t depth=24t stencil=t samples=4", GL_RGBA16F, GL_HALF_FLOAT, 1, true},
};

// The same framebuffer as a careful engineer makes it in ES: 2D textures with sized formats and
// the upload types ES wants, their sampling parameters, attached, one status check per stage
// as the class makes them; for samples=4 the multisample framebuffer of renderbuffers beside
// it, resolved before a read as the class resolves what was drawn.
class RawFramebuffer {
  public:
    explicit RawFramebuffer(const Layout& layout) : layout(layout) { build(); }
    ~RawFramebuffer() { release(); }
    RawFramebuffer(const RawFramebuffer&) = delete;
    RawFramebuffer& operator=(const RawFramebuffer&) = delete;

    void rebuild() {
        release();
        build();
    }

    template <typename Pixel> void read(std::vector<Pixel>& pixels) const {
        GLint savedFramebuffer = 0;
        GLint savedAlignment = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &savedFramebuffer);
        glGetIntegerv(GL_PACK_ALIGNMENT, &savedAlignment);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, readType(), pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, savedAlignment);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer));
    }

    GLenum readType() const {
        return layout.colorType == GL_UNSIGNED_BYTE ? GL_UNSIGNED_BYTE : GL_FLOAT;
    }
    GLuint name() const { return framebuffer; }
    bool isComplete() const { return complete; }

  private:
    void makeTexture(GLuint texture, GLenum internalFormat, GLenum format, GLenum type) const {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        const GLint filter = type == GL_FLOAT ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format,
                     type, nullptr);
    }

    void build() {
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenTextures(layout.colorCount, colors);
        complete = true;
        for (int index = 0; index < layout.colorCount; ++index) {
            makeTexture(colors[index], layout.colorInternalFormat, GL_RGBA, layout.colorType);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index, GL_TEXTURE_2D,
                                   colors[index], 0);
            complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        glGenTextures(1, &depth);
        const GLenum depthFormat = layout.depthStencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
        if (layout.depthStencil) {
            makeTexture(depth, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                                   depth, 0);
        } else {
            makeTexture(depth, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
        }
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (std::strstr(layout.modeString, "samples=4") != nullptr) {
            glGenFramebuffers(1, &multisampleFramebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, multisampleFramebuffer);
            glGenRenderbuffers(layout.colorCount, multisampleColors);
            for (int index = 0; index < layout.colorCount; ++index) {
                glBindRenderbuffer(GL_RENDERBUFFER, multisampleColors[index]);
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, layout.colorInternalFormat,
                                                 width, height);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index,
                                          GL_RENDERBUFFER, multisampleColors[index]);
            }
            glGenRenderbuffers(1, &multisampleDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, multisampleDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, depthFormat, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      multisampleDepth);
            complete =
                complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    void release() {
        glDeleteTextures(layout.colorCount, colors);
        glDeleteTextures(1, &depth);
        glDeleteFramebuffers(1, &framebuffer);
        if (multisampleFramebuffer != 0) {
            glDeleteRenderbuffers(layout.colorCount, multisampleColors);
            glDeleteRenderbuffers(1, &multisampleDepth);
            glDeleteFramebuffers(1, &multisampleFramebuffer);
            multisampleFramebuffer = 0;
        }
    }

    const Layout& layout;
    GLuint framebuffer = 0;
    GLuint colors[4] = {};
    GLuint depth = 0;
    GLuint multisampleFramebuffer = 0;
    GLuint multisampleColors[4] = {};
    GLuint multisampleDepth = 0;
    bool complete = false;
};

// ---------------------------------------------------------------------------------------------
// Timing

// What went wrong in the benchmark's GL work, or empty.
std::string faultOf(const FramebufferObject& object, const RawFramebuffer& raw,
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
    if (!object.usesOpenGLES()) {
        return "the class took another path";
    }
    return "";
}

using bench::secondsOf;
using bench::timeBesideRaw;

void rebuild(benchmark::State& state, const Layout& layout) {
    quorlith::StdoutCapture capture;
    FramebufferObject object(layout.modeString);
    object.initialize(width, height);
    RawFramebuffer raw(layout);
    timeBesideRaw(
        state, [&] { object.reinitialize(width, height, layout.modeString); },
        [&] { raw.rebuild(); });
    const std::string fault = faultOf(object, raw, capture.finishLines());
    if (!fault.empty()) {
        state.SkipWithError(fault.c_str());
        anyFault = true;
    }
    state.SetLabel(layout.modeString);
}

template <typename Pixel> void readback(benchmark::State& state, const Layout& layout) {
    quorlith::StdoutCapture capture;
    FramebufferObject object(layout.modeString);
    object.initialize(width, height);
    RawFramebuffer raw(layout);
    // Both hold the same clear color, so both reads must give the same values. The class's
    // draws go to its multisample framebuffer, when it has one, and are resolved by its read.
    object.beginRendering(false);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    object.endRendering(false);
    glBindFramebuffer(GL_FRAMEBUFFER, raw.name());
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<Pixel> classPixels(4 * width * height);
    std::vector<Pixel> rawPixels(4 * width * height);
    timeBesideRaw(
        state, [&] { object.readColorAttachment(0, GL_RGBA, raw.readType(), classPixels.data()); },
        [&] { raw.read(rawPixels); });
    std::string fault = faultOf(object, raw, capture.finishLines());
    if (fault.empty() && classPixels != rawPixels) {
        fault = "the reads differ";
    }
    if (!fault.empty()) {
        state.SkipWithError(fault.c_str());
        anyFault = true;
    }
    state.SetLabel(layout.modeString);
}

void registerBenchmarks() {
    for (const Layout& layout : layouts) {
        benchmark::RegisterBenchmark(
            (std::string("profile/es/rebuild/") + layout.modeString).c_str(), rebuild, layout)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        const bool bytes = layout.colorType == GL_UNSIGNED_BYTE;
        benchmark::RegisterBenchmark(
            (std::string("profile/es/readback/") + layout.modeString).c_str(),
            bytes ? readback<unsigned char> : readback<float>, layout)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::keepFreedMemoryInProcess();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (!makeEsContext()) {
        std::fprintf(stderr, "no surfaceless EGL OpenGL ES 3.2 context\n");
        return 1;
    }
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return anyFault ? 1 : 0;
}
