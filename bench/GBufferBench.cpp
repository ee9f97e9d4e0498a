// A deferred renderer's G-buffer (four attachments of mixed formats and a depth texture, at
// 1024 x 768) through the class, each beside the same work written by hand in core GL calls, in
// both kinds of context on EGL's surfaceless platform:
//   gbuffer/P/build    one reinitialize of the G-buffer layout, glFinish inside
//   gbuffer/P/frame    one geometry pass into the four attachments (a clear and a full-target
//                      triangle of a four-output shader) and the four attachments bound for the
//                      lighting pass, glFinish inside
// Timed in turns as the other profile benchmarks are (see Pairing.h): the benchmark's time is
// the class's, the counters rawGl (the median raw round, ms), classOverRawGl (the median of the
// ratios of pairs of rounds, one of each order) and ratioP25, ratioP75 (their quartiles) hold
// the reference; freed memory stays in the process, as the program's main sets it. A fault
// (a GL error, a console line, an incomplete framebuffer, attachments that differ from the
// reference's after a frame) fails the program.
#include <quorlith/FramebufferObject.h>

#include "Pairing.h"
#include "ProfileContext.h"
#include "StdoutCapture.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace bench {
namespace {

constexpr int width = 1024;
constexpr int height = 768;
constexpr char layoutString[] = "colors=rgba8t,rgba16ft,r32ft,rg16ft depth=24t target=2d";

struct Image {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
};
constexpr Image colorImages[4] = {{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
                                  {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
                                  {GL_R32F, GL_RED, GL_FLOAT},
                                  {GL_RG16F, GL_RG, GL_HALF_FLOAT}};
constexpr GLenum drawBuffers[4] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2,
                                   GL_COLOR_ATTACHMENT3};

// The same G-buffer by hand: what a program would write without the class.
class RawGBuffer {
  public:
    RawGBuffer() { build(); }
    ~RawGBuffer() { destroy(); }
    RawGBuffer(const RawGBuffer&) = delete;
    RawGBuffer& operator=(const RawGBuffer&) = delete;

    void rebuild() {
        destroy();
        build();
    }
    bool isComplete() const { return complete; }
    GLuint framebuffer() const { return name; }
    GLuint texture(int index) const { return textures[static_cast<std::size_t>(index)]; }

  private:
    static void specify(GLuint texture, const Image& image) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(image.internalFormat), width, height, 0,
                     image.format, image.type, nullptr);
    }
    void build() {
        glGenFramebuffers(1, &name);
        glBindFramebuffer(GL_FRAMEBUFFER, name);
        glGenTextures(5, textures.data());
        for (int index = 0; index < 4; ++index) {
            specify(textures[static_cast<std::size_t>(index)], colorImages[index]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, drawBuffers[index], GL_TEXTURE_2D,
                                   textures[static_cast<std::size_t>(index)], 0);
        }
        specify(textures[4], {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE});
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, textures[4], 0);
        glDrawBuffers(4, drawBuffers);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void destroy() {
        glDeleteTextures(5, textures.data());
        glDeleteFramebuffers(1, &name);
    }
    GLuint name = 0;
    std::array<GLuint, 5> textures = {};
    bool complete = false;
};

constexpr char vertexShader[] = R"(#version 330 core
const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
void main() { gl_Position = vec4(corners[gl_VertexID], 0.5, 1.0); }
)";
constexpr char fragmentShader[] = R"(#version 330 core
layout(location = 0) out vec4 albedo;
layout(location = 1) out vec4 normal;
layout(location = 2) out float viewDepth;
layout(location = 3) out vec2 material;
void main() {
    albedo = vec4(0.8, 0.1, 0.1, 1.0);
    normal = vec4(gl_FragCoord.xy / 1024.0, 1.0, 0.0);
    viewDepth = gl_FragCoord.x * 0.5;
    material = vec2(0.5, 0.25);
}
)";

GLuint makeProgram() {
    const GLuint program = glCreateProgram();
    for (const auto& [type, source] : {std::pair{GL_VERTEX_SHADER, vertexShader},
                                       std::pair{GL_FRAGMENT_SHADER, fragmentShader}}) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

void fail(benchmark::State& state, const std::string& fault) {
    state.SkipWithError(fault.c_str());
    anyFault = true;
}

std::string faultOf(const FramebufferObject& object, const RawGBuffer& raw,
                    const std::vector<std::string>& lines) {
    if (!lines.empty()) {
        return "console: " + lines.front();
    }
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        return "GL error " + std::to_string(error);
    }
    return object.isComplete() && raw.isComplete() ? "" : "framebuffer incomplete";
}

void build(benchmark::State& state, Profile profile) {
    if (!useContext(profile)) {
        fail(state, "no EGL context of that profile");
        return;
    }
    quorlith::StdoutCapture capture;
    FramebufferObject object(layoutString);
    object.initialize(width, height);
    RawGBuffer raw;
    timeBesideRaw(
        state, [&] { object.reinitialize(width, height, layoutString); }, [&] { raw.rebuild(); });
    if (const std::string fault = faultOf(object, raw, capture.finishLines()); !fault.empty()) {
        fail(state, fault);
    }
}

void frame(benchmark::State& state, Profile profile) {
    if (!useContext(profile)) {
        fail(state, "no EGL context of that profile");
        return;
    }
    quorlith::StdoutCapture capture;
    FramebufferObject object(layoutString);
    object.initialize(width, height);
    RawGBuffer raw;
    const GLuint program = makeProgram();
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    const auto draw = [&] {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glUseProgram(0);
    };
    const auto classFrame = [&] {
        object.beginRendering(false);
        draw();
        object.endRendering(false);
        for (int unit = 0; unit < 4; ++unit) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            object.bindColorTexture(unit);
        }
        glActiveTexture(GL_TEXTURE0);
    };
    const auto rawFrame = [&] {
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        glViewport(0, 0, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, raw.framebuffer());
        draw();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        for (int unit = 0; unit < 4; ++unit) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, raw.texture(unit));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        glActiveTexture(GL_TEXTURE0);
    };
    timeBesideRaw(state, classFrame, rawFrame);
    std::string fault = faultOf(object, raw, capture.finishLines());
    // The same drawing in both: each attachment holds the same values at one pixel.
    for (int index = 0; fault.empty() && index < 4; ++index) {
        std::array<float, 4> mine = {};
        std::array<float, 4> theirs = {};
        object.readColorAttachment(index, 700, 300, 1, 1, GL_RGBA, GL_FLOAT, mine.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, raw.framebuffer());
        glReadBuffer(drawBuffers[index]);
        glReadPixels(700, 300, 1, 1, GL_RGBA, GL_FLOAT, theirs.data());
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        if (mine != theirs || (index == 2 && mine[0] != 350.25f)) {
            fault = "attachment " + std::to_string(index) + " differs from the reference";
        }
    }
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteProgram(program);
    if (!fault.empty()) {
        fail(state, fault);
    }
}

} // namespace

void registerGBufferBenchmarks() {
    for (const Profile profile : {Profile::compatibility, Profile::core}) {
        const std::string prefix = std::string("gbuffer/") + nameOf(profile) + "/";
        benchmark::RegisterBenchmark((prefix + "build").c_str(), build, profile)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((prefix + "frame").c_str(), frame, profile)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace bench
