// Benchmarks of what a user of FramebufferObject and the viewer waits for, on the real GL:
//   wholeFrame/viewer/N       the viewer's display function (frame, overlay, swap) in layout N,
//                             the object built from the mode string alone as --mode builds it;
//                             beside each of its frames the same frame as hand-written GL calls
//                             (RawGlFrame) is timed too: counters rawGlFrame (ms) and
//                             viewerOverRawGl (the median over the frame pairs of the ratio of
//                             the two times), ratioP25 and ratioP75 (the quartiles of those
//                             ratios: their spread); its CPU column covers both frames
//   wholeFrame/samples4/N     the same with "samples=4" added to the mode string; beside each
//                             frame the raw-GL multisample frame and the raw-GL frame without
//                             samples: counters rawGlFrame, viewerOverRawGl (viewer / raw
//                             multisample), rawGlPlainFrame (ms) and samplesCost (raw
//                             multisample / raw without samples: what the driver charges),
//                             both ratios medians over the frames' pairs, ratioP25 and
//                             ratioP75 the spread of viewerOverRawGl
//   spaceKeyToFirstFrame/N    from the space key (the keyboard callback, called directly) that
//                             selects layout N to the end of its first frame, in the order the
//                             key cycles from the viewer's start-up object; the label names the
//                             color attachments the object carries over
//   reinitialize/B/Cx/WxH     one rebuild of C color textures of B bits per channel and a depth
//                             texture at W x H, with the bytes that layout allocates
//   parseModeString/N         the mode-string parse alone (no GL)
//   parseLayout/T             parseLayout of T tokens "rgba=8t" (no GL), as long as a command
//                             line allows at T = 16000 (128 KB)
//   explainModeString/T       --explain's text for the same string (no GL)
// N indexes the viewer's mode list. Every GL figure is wall-clock time with glFinish inside it,
// so the driver's work (llvmpipe's threads included) belongs to it. The GL benchmarks open a
// GLUT window on first use, so they need a display that nothing covers; the parse does not.
// A benchmark whose GL work went wrong (a GL error, a console line the viewer prints only on a
// fault, a reference that draws another picture) reports an error, and the program fails. The
// program keeps freed memory in the process (bench::keepFreedMemoryInProcess, said as
// "allocator" in the results' context), as the other paired programs do: neither half of a pair
// pays for the kernel's fresh pages that the other half's free gave back.
#include <quorlith/FramebufferObject.h>

#include <quorlith/Layout.h>

#include "Explain.h"
#include "GlContext.h"
#include "Pairing.h"
#include "RawGlFrame.h"
#include "StdoutCapture.h"
#include "Viewer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

static_assert(rawgl::layoutCount == modeListSize, "one reference layout per viewer mode");

// The one line the viewer prints on its own, once per space key.
const std::string spaceKeyLine = "reinitialize Framebuffer Object to ";

// Opens the window once and lets the viewer draw its first frame, as its start-up does.
void startViewer() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    mainWindow = testgl::openWindow();
    onReshape(testgl::windowWidth, testgl::windowHeight);
    onDisplay();
    glFinish();
}

// Rebuilds the viewer's object in layout `index` the way the space key does, from the layout
// before it.
void pressSpaceInto(int index) {
    modeIndex = (index + modeCount - 1) % modeCount;
    onKeyboard(' ', 0, 0);
}

// The string the viewer's object is constructed with at start-up.
constexpr char startModeString[] = "rgba=4x8t depth=24t stencil=t";

// Gives the viewer an object built from `mode` alone, as --mode does, and draws its first
// frame, which creates the object's GL objects.
void buildFromModeString(const std::string& mode) {
    startViewer();
    resetFramebuffer(mode.c_str());
    multipleTargetMode = usesMultipleTargetFrame(mode.c_str());
    onDisplay();
    glFinish();
}

// Whether any benchmark reported a fault: the program then ends with a failure.
bool anyFault = false;

// The viewer's and the class's console during a benchmark: anything but the space key's own
// line means a fault (an incomplete framebuffer, a GL error) and fails the benchmark.
class ConsoleWatch {
  public:
    /// Reports what went wrong, if anything, to `state`; `glFault` adds a fault seen otherwise.
    /// False when something went wrong.
    bool finish(benchmark::State& state, const std::string& glFault = std::string()) {
        std::string fault = glFault;
        for (const std::string& line : capture.finishLines()) {
            if (line.compare(0, spaceKeyLine.size(), spaceKeyLine) != 0 && fault.empty()) {
                fault = "console: " + line;
            }
        }
        if (!fault.empty()) {
            state.SkipWithError(fault.c_str());
            anyFault = true;
        }
        return fault.empty();
    }

  private:
    quorlith::StdoutCapture capture;
};

std::string glErrorText(GLenum error) {
    return error == GL_NO_ERROR ? std::string() : "GL error " + std::to_string(error);
}

// ---------------------------------------------------------------------------------------------
// Whole frames

// Mean colors of a grid of 80 x 80 cells over the whole window, as the last frame left it. The
// back buffer is read: llvmpipe swaps by copying and keeps it, while its front buffer reads
// back black.
std::vector<testgl::Rgba> windowCells() {
    constexpr int cell = 80;
    std::vector<testgl::Rgba> cells;
    for (int y = 0; y < testgl::windowHeight; y += cell) {
        for (int x = 0; x < testgl::windowWidth; x += cell) {
            cells.push_back(testgl::meanColor(x, y, cell, cell));
        }
    }
    return cells;
}

float largestDifference(const testgl::Rgba& a, const testgl::Rgba& b) {
    float largest = 0.0f;
    for (std::size_t c = 0; c < a.size(); ++c) {
        largest = std::max(largest, std::fabs(a[c] - b[c]));
    }
    return largest;
}

// Empty when the two pictures agree cell by cell within a tolerance that the frame-rate
// text's changing digits stay well inside. A uniform viewer picture means the read-back
// shows nothing, and proves nothing either.
std::string pictureDifference(const std::vector<testgl::Rgba>& viewer,
                              const std::vector<testgl::Rgba>& reference) {
    constexpr float tolerance = 0.02f;
    constexpr float visibleContrast = 0.2f;
    bool anyContrast = false;
    for (std::size_t i = 0; i < viewer.size(); ++i) {
        if (largestDifference(viewer[i], reference[i]) > tolerance) {
            return "the reference draws another picture than the viewer in cell " +
                   std::to_string(i);
        }
        anyContrast = anyContrast || largestDifference(viewer[i], viewer[0]) > visibleContrast;
    }
    return anyContrast ? std::string() : "the window reads back as one color";
}

using Clock = std::chrono::steady_clock;

// Draws one frame through `drawFrame` and waits for the driver; returns the seconds it took.
template <typename DrawFrame> double timeFrame(DrawFrame drawFrame) {
    const Clock::time_point start = Clock::now();
    drawFrame();
    glFinish();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A raw-GL reference frame, drawn and its first GL error kept.
class Reference {
  public:
    Reference(int layout, int samples) : frame(rawgl::layouts[layout], samples) {}
    void draw() {
        const GLenum frameError = frame.draw();
        error = error != GL_NO_ERROR ? error : frameError;
    }
    GLenum error = GL_NO_ERROR;

  private:
    rawgl::Frame frame;
};

double sum(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0);
}

// Times the viewer's frame in layout `layout` (built from `mode` alone) beside raw-GL reference
// frames. The frames of one iteration run in one order, those of the next in the reverse order,
// so that the machine's load and whatever one frame leaves in caches touch all alike: every
// ratio is paired frame by frame, and reported as the median of the iterations' ratios. The
// first reference must draw the viewer's picture, region by region, before anything is timed.
// The benchmark's own time is the viewer's frame; counter `rawGlFrame` is the first reference's
// mean frame, `viewerOverRawGl` the viewer's time over it (with its quartiles `ratioP25` and
// `ratioP75`); the other references' mean frames
// go to `counterNames`. Returns each frame's seconds, iteration by iteration (the viewer's
// first), or nothing when a fault was reported.
std::vector<std::vector<double>>
timeBesideReferences(benchmark::State& state, const std::string& mode,
                     std::vector<Reference*> references,
                     const std::vector<std::string>& counterNames) {
    buildFromModeString(mode);
    ConsoleWatch console;
    const std::vector<testgl::Rgba> viewerPicture = windowCells();
    references.front()->draw();
    glFinish();
    const std::string difference = pictureDifference(viewerPicture, windowCells());
    if (!difference.empty()) {
        console.finish(state, difference);
        return {};
    }

    // The viewer first, then each reference; the next iteration backwards.
    std::vector<std::function<void()>> frames{onDisplay};
    for (Reference* reference : references) {
        frames.emplace_back([reference] { reference->draw(); });
    }
    std::vector<std::vector<double>> seconds(frames.size());
    bool forwards = true;
    for (auto _ : state) {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const std::size_t frame = forwards ? i : frames.size() - 1 - i;
            const double took = timeFrame(frames[frame]);
            seconds[frame].push_back(took);
            if (frame == 0) {
                state.SetIterationTime(took);
            }
        }
        forwards = !forwards;
    }

    std::string fault = !framebuffer.isComplete() ? "framebuffer incomplete" : std::string();
    for (const Reference* reference : references) {
        fault = fault.empty() ? glErrorText(reference->error) : fault;
    }
    if (!console.finish(state, fault)) {
        return {};
    }
    state.counters["rawGlFrame"] =
        benchmark::Counter(sum(seconds[1]) * 1.0e3, benchmark::Counter::kAvgIterations);
    bench::reportRatio(state, "viewerOverRawGl", bench::pairedRatios(seconds[0], seconds[1]));
    for (std::size_t i = 0; i < counterNames.size(); ++i) {
        state.counters[counterNames[i]] =
            benchmark::Counter(sum(seconds[i + 2]) * 1.0e3, benchmark::Counter::kAvgIterations);
    }
    state.SetLabel(mode);
    return seconds;
}

void wholeFrame(benchmark::State& state, int layout) {
    Reference reference(layout, 0);
    timeBesideReferences(state, modeList[layout], {&reference}, {});
}

// Four samples per pixel: the viewer renders into the object's multisample framebuffer, the
// first reference into its own multisample renderbuffers, the second without samples, so that
// samplesCost is what four samples cost the driver.
constexpr int benchSamples = 4;

void wholeFrameWithSamples(benchmark::State& state, int layout) {
    Reference multisampled(layout, benchSamples);
    Reference plain(layout, 0);
    const std::string mode =
        std::string(modeList[layout]) + " samples=" + std::to_string(benchSamples);
    const std::vector<std::vector<double>> seconds =
        timeBesideReferences(state, mode, {&multisampled, &plain}, {"rawGlPlainFrame"});
    if (seconds.empty()) {
        return;
    }
    if (!framebuffer.isMultisampled()) {
        state.SkipWithError("no multisample framebuffer");
        anyFault = true;
        return;
    }
    state.counters["samplesCost"] = bench::pairedRatios(seconds[1], seconds[2]).median;
}

// ---------------------------------------------------------------------------------------------
// The space key

void spaceKeyToFirstFrame(benchmark::State& state, int layout) {
    buildFromModeString(startModeString);
    ConsoleWatch console;
    const int previous = (layout + modeCount - 1) % modeCount;
    for (auto _ : state) {
        state.PauseTiming();
        pressSpaceInto(previous);
        onDisplay();
        glFinish();
        state.ResumeTiming();

        onKeyboard(' ', 0, 0);
        onDisplay();
        glFinish();
    }
    console.finish(state, framebuffer.isComplete() ? "" : "framebuffer incomplete");
    // The space key parses the new string over the old configuration: the attachment count
    // carries over from the start-up string when the new one names none.
    state.SetLabel(std::string(modeList[previous]) + " -> " + modeList[layout] + " (" +
                   std::to_string(framebuffer.colorAttachmentCount) + " color)");
}

// ---------------------------------------------------------------------------------------------
// Rebuilding against the bytes allocated

struct ColorPrecision {
    int bits;          ///< per channel, as the mode string names it
    int bytesPerTexel; ///< of an RGBA texel
};
constexpr ColorPrecision colorPrecisions[] = {{8, 4}, {16, 8}, {32, 16}};
constexpr int colorCounts[] = {1, 2, 4, 8};
// 256 x 192 doubling up to 4096 x 3072: the viewer's 4 : 3.
constexpr int sizeSteps = 5;
constexpr int smallestWidth = 256;
constexpr int smallestHeight = 192;
// The 24-bit depth texture is stored in four bytes a texel.
constexpr int depthBytesPerTexel = 4;

std::string rebuildModeString(const ColorPrecision& precision, int count) {
    // A count of one is written as no count at all: the parse knows no "1x".
    const std::string countText = count == 1 ? "" : std::to_string(count) + "x";
    return "rgba=" + countText + std::to_string(precision.bits) + "t depth=24t";
}

void reinitializeAtSize(benchmark::State& state, const std::string& mode, int width, int height,
                        double bytes) {
    startViewer();
    ConsoleWatch console;
    FramebufferObject object(mode.c_str());
    object.initialize(width, height);
    glFinish();
    for (auto _ : state) {
        object.reinitialize(width, height, mode.c_str());
        glFinish();
    }
    const std::string fault =
        object.isComplete() ? glErrorText(testgl::takeGlError()) : "framebuffer incomplete";
    console.finish(state, fault);
    state.counters["bytes"] = bytes;
    state.SetLabel(mode);
}

// ---------------------------------------------------------------------------------------------
// The parse

void parseModeString(benchmark::State& state, int layout) {
    const char* mode = modeList[layout];
    FramebufferObject object(nullptr);
    for (auto _ : state) {
        object.parseModeString(mode);
        benchmark::DoNotOptimize(object.colorFormatClass);
        benchmark::ClobberMemory();
    }
    state.SetLabel(mode);
}

// `tokens` tokens "rgba=8t", space-separated.
std::string repeatedTokens(int tokens) {
    std::string text;
    for (int i = 0; i < tokens; ++i) {
        text += i == 0 ? "rgba=8t" : " rgba=8t";
    }
    return text;
}

void parseLongLayout(benchmark::State& state) {
    const std::string text = repeatedTokens(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const quorlith::Layout layout = quorlith::parseLayout(text);
        benchmark::DoNotOptimize(layout.tokens.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void explainLongModeString(benchmark::State& state) {
    const std::string text = repeatedTokens(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::string explanation = explainModeString(text);
        benchmark::DoNotOptimize(explanation.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// ---------------------------------------------------------------------------------------------
// Registration and main

// Frames and key presses are few milliseconds each and feel the other work on the machine: they
// are repeated and reported by their median, five times unless --benchmark_repetitions asks for
// another count (a count set here would override the option).
constexpr int defaultFrameRepetitions = 5;

bool repetitionsGiven = false;

benchmark::internal::Benchmark*
registerRepeated(const std::string& name, void (*function)(benchmark::State&, int), int layout) {
    benchmark::internal::Benchmark* registered =
        benchmark::RegisterBenchmark(name.c_str(), function, layout)
            ->Unit(benchmark::kMillisecond)
            ->ReportAggregatesOnly(true);
    return repetitionsGiven ? registered : registered->Repetitions(defaultFrameRepetitions);
}

void registerBenchmarks() {
    // Each layout's multisampled frame runs right after its plain one, so that a change in the
    // machine's load between the two stays small.
    for (int layout = 0; layout < modeListSize; ++layout) {
        registerRepeated("wholeFrame/viewer/" + std::to_string(layout), wholeFrame, layout)
            ->UseManualTime();
        registerRepeated("wholeFrame/samples4/" + std::to_string(layout), wholeFrameWithSamples,
                         layout)
            ->UseManualTime();
    }
    for (int press = 1; press <= modeListSize; ++press) {
        const int layout = press % modeListSize;
        registerRepeated("spaceKeyToFirstFrame/" + std::to_string(layout), spaceKeyToFirstFrame,
                         layout)
            ->UseRealTime();
    }
    for (const ColorPrecision& precision : colorPrecisions) {
        for (int count : colorCounts) {
            for (int step = 0; step < sizeSteps; ++step) {
                const int width = smallestWidth << step;
                const int height = smallestHeight << step;
                const double texels = static_cast<double>(width) * height;
                const double bytes =
                    texels * (count * precision.bytesPerTexel + depthBytesPerTexel);
                const std::string name = "reinitialize/" + std::to_string(precision.bits) + "/" +
                                         std::to_string(count) + "x/" + std::to_string(width) +
                                         "x" + std::to_string(height);
                benchmark::RegisterBenchmark(name.c_str(), reinitializeAtSize,
                                             rebuildModeString(precision, count), width, height,
                                             bytes)
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    for (int layout = 0; layout < modeListSize; ++layout) {
        benchmark::RegisterBenchmark(("parseModeString/" + std::to_string(layout)).c_str(),
                                     parseModeString, layout);
    }
    for (const auto& [name, function] : {std::pair{"parseLayout", parseLongLayout},
                                         {"explainModeString", explainLongModeString}}) {
        benchmark::RegisterBenchmark(name, function)
            ->Arg(1000)
            ->Arg(4000)
            ->Arg(16000)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::keepFreedMemoryInProcess();
    const std::string repetitionsOption = "--benchmark_repetitions=";
    for (int i = 1; i < argc; ++i) {
        repetitionsGiven =
            repetitionsGiven || std::string(argv[i]).rfind(repetitionsOption, 0) == 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    registerBenchmarks();
    // The renderer and its version go into the results, where the figures are read.
    if (std::getenv("DISPLAY") != nullptr) {
        startViewer();
        benchmark::AddCustomContext("gl_renderer",
                                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        benchmark::AddCustomContext("gl_version",
                                    reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return anyFault ? 1 : 0;
}
