// The capture loop, in the two kinds of context (EGL, no window): frames of 1920 x 1080 RGBA8
// read back one by one, as a screen recorder or a video encoder reads them. Each frame is drawn
// into the object, its read is started, a fixed amount of CPU work stands for what the program
// does meanwhile (encoding the previous frame, say), and the previous frame's read is finished.
//   capture/P/async    the class: startReadColorAttachment, then finishRead of the frame before
//   counters:
//     synchronous      the same loop with readColorAttachment right after each draw (ms/frame,
//                      the median round)
//     rawGl            the asynchronous loop written by hand: two pixel-pack buffers in turn,
//                      a fence and a flush per read, the caller's pack binding and alignment
//                      saved and restored as the class does (ms/frame, the median round)
//     classOverRawGl   the class's asynchronous loop over the hand-written one: the median over
//                      the rounds of the ratio of the two loops' times in the same round
//     ratioP25, ratioP75  the quartiles of those ratios (their spread)
//     asyncOverSync    the class's asynchronous loop over its synchronous one (the median of the
//                      rounds' ratios too)
// The three loops run in turns within each iteration (a round), each starting the turn in
// rotation, and all three read the same frames: the last frame each one finishes must hold the
// same pixels. Freed memory stays in the process (see Pairing.h), as main sets it.
//
// On llvmpipe the asynchronous loop gains nothing: llvmpipe rasterizes a frame's drawing only
// when something needs its pixels, and does so inside glReadPixels, into a pixel-pack buffer as
// much as into client memory; the start then takes as long as a synchronous read, and the fence
// has signalled before the start returns. On a GPU the read of a frame goes on while the CPU
// works and the next frame is drawn.
#include <quorlith/FramebufferObject.h>

#include "Pairing.h"
#include "ProfileContext.h"
#include "StdoutCapture.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace bench {
namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int framesPerLoop = 6;
constexpr std::size_t frameBytes = 4 * static_cast<std::size_t>(width) * height;
constexpr GLuint64 oneSecond = 1000000000u;

// What the program does between starting a read and finishing the previous one: a fixed
// number of operations, a few milliseconds, never a sleep (a sleep would free the core).
double cpuWork() {
    volatile double sum = 0.0;
    for (int i = 1; i <= 2000000; ++i) {
        sum = sum + std::sqrt(static_cast<double>(i));
    }
    return sum;
}

// A frame that differs from its neighbours: a clear of its own color and a square that moves.
void drawFrame(FramebufferObject& object, int frame) {
    object.beginRendering(false);
    glClearColor(0.1f * static_cast<float>(frame % 8), 0.2f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(40 * frame % (width - 64), height / 2, 64, 64);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    object.endRendering(false);
}

// The hand-written asynchronous read: a ring of two pixel-pack buffers, each with its fence.
class RawCapture {
  public:
    explicit RawCapture(GLuint framebuffer) : framebuffer(framebuffer) {
        glGenBuffers(2, buffers.data());
        for (const GLuint buffer : buffers) {
            withPackBuffer(buffer, [] {
                glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(frameBytes), nullptr,
                             GL_STREAM_READ);
            });
        }
    }
    ~RawCapture() { glDeleteBuffers(2, buffers.data()); }
    RawCapture(const RawCapture&) = delete;
    RawCapture& operator=(const RawCapture&) = delete;

    void start(int slot) {
        GLint savedFramebuffer = 0;
        GLint savedAlignment = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &savedFramebuffer);
        glGetIntegerv(GL_PACK_ALIGNMENT, &savedAlignment);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        withPackBuffer(buffers[slot], [] {
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        });
        fences[slot] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
        glPixelStorei(GL_PACK_ALIGNMENT, savedAlignment);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer));
    }
    void finish(int slot, unsigned char* pixels) {
        while (glClientWaitSync(fences[slot], 0, oneSecond) == GL_TIMEOUT_EXPIRED) {
        }
        glDeleteSync(fences[slot]);
        withPackBuffer(buffers[slot], [&] {
            glGetBufferSubData(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(frameBytes),
                               pixels);
        });
    }

  private:
    template <typename Work> static void withPackBuffer(GLuint buffer, Work work) {
        GLint saved = 0;
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &saved);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        work();
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(saved));
    }

    GLuint framebuffer;
    std::array<GLuint, 2> buffers = {};
    std::array<GLsync, 2> fences = {};
};

// The three loops; each leaves the last frame it finished in `pixels`. False when a read failed.
bool asyncLoop(FramebufferObject& object, std::vector<unsigned char>& pixels) {
    FramebufferObject::PendingRead previous;
    bool right = true;
    const auto finish = [&] {
        FramebufferObject::ReadState state = FramebufferObject::ReadState::pending;
        while (state == FramebufferObject::ReadState::pending) {
            state = object.finishRead(previous, pixels.data(), oneSecond);
        }
        right = right && state == FramebufferObject::ReadState::done;
    };
    for (int frame = 0; frame < framesPerLoop; ++frame) {
        drawFrame(object, frame);
        FramebufferObject::PendingRead current =
            object.startReadColorAttachment(0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
        cpuWork();
        if (frame > 0) {
            finish();
        }
        previous = std::move(current);
    }
    finish();
    return right;
}

bool synchronousLoop(FramebufferObject& object, std::vector<unsigned char>& pixels) {
    bool right = true;
    for (int frame = 0; frame < framesPerLoop; ++frame) {
        drawFrame(object, frame);
        right = object.readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data()) && right;
        cpuWork();
    }
    return right;
}

bool rawLoop(FramebufferObject& object, RawCapture& raw, std::vector<unsigned char>& pixels) {
    for (int frame = 0; frame < framesPerLoop; ++frame) {
        drawFrame(object, frame);
        raw.start(frame % 2);
        cpuWork();
        if (frame > 0) {
            raw.finish((frame - 1) % 2, pixels.data());
        }
    }
    raw.finish((framesPerLoop - 1) % 2, pixels.data());
    return true;
}

double secondsOf(const std::function<bool()>& loop, bool& right) {
    const auto start = std::chrono::steady_clock::now();
    right = loop() && right;
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void capture(benchmark::State& state, Profile profile) {
    if (!useContext(profile)) {
        state.SkipWithError("no EGL context of that profile");
        anyFault = true;
        return;
    }
    quorlith::StdoutCapture console;
    FramebufferObject object("rgba=8t target=2d");
    object.initialize(width, height);
    RawCapture raw(object.framebufferId);
    std::vector<unsigned char> asyncPixels(frameBytes);
    std::vector<unsigned char> syncPixels(frameBytes);
    std::vector<unsigned char> rawPixels(frameBytes);
    const std::function<bool()> loops[3] = {
        [&] { return asyncLoop(object, asyncPixels); },
        [&] { return synchronousLoop(object, syncPixels); },
        [&] { return rawLoop(object, raw, rawPixels); },
    };
    // Each loop's seconds, round by round.
    std::array<std::vector<double>, 3> seconds;
    bool right = true;
    int first = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 3; ++turn) {
            const int loop = (first + turn) % 3;
            seconds[static_cast<std::size_t>(loop)].push_back(secondsOf(loops[loop], right));
        }
        state.SetIterationTime(seconds[0].back() / framesPerLoop);
        first = (first + 1) % 3;
    }
    const auto msPerFrame = [&](int loop) {
        return percentileOf(seconds[static_cast<std::size_t>(loop)], 0.5) / framesPerLoop * 1e3;
    };
    state.counters["synchronous"] = msPerFrame(1);
    state.counters["rawGl"] = msPerFrame(2);
    reportRatio(state, "classOverRawGl", pairedRatios(seconds[0], seconds[2]));
    state.counters["asyncOverSync"] = pairedRatios(seconds[0], seconds[1]).median;

    std::string fault;
    const std::vector<std::string> lines = console.finishLines();
    if (!lines.empty()) {
        fault = "console: " + lines.front();
    } else if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        fault = "GL error " + std::to_string(error);
    } else if (!object.isComplete() || object.usesCoreProfile() != (profile == Profile::core)) {
        fault = "framebuffer incomplete, or the class took the other path";
    } else if (!right || asyncPixels != rawPixels || asyncPixels != syncPixels) {
        fault = "the loops read different frames";
    }
    if (!fault.empty()) {
        state.SkipWithError(fault.c_str());
        anyFault = true;
    }
    state.SetLabel("rgba=8t 1920x1080; on llvmpipe the synchronous loop is no slower: it "
                   "rasterizes inside glReadPixels, into a pixel-pack buffer too");
}

} // namespace

void registerCaptureBenchmarks() {
    for (const Profile profile : {Profile::compatibility, Profile::core}) {
        benchmark::RegisterBenchmark((std::string("capture/") + nameOf(profile) + "/async").c_str(),
                                     capture, profile)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace bench
