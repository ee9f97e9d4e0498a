// Benchmarks of FramebufferObject: parsing each of the viewer's mode strings (no GL), rebuilding
// one object through all ten at the viewer's 1024 x 768 as its space key does, and one offscreen
// frame (beginRendering, clear, endRendering) per mode. The GL benchmarks open a GLUT window on
// first use, so they need a display (Xvfb with Mesa's llvmpipe); the parse does not.
#include <quorlith/FramebufferObject.h>
#include "GlContext.h"
#include "Viewer.h"

#include <benchmark/benchmark.h>

namespace {

// The viewer's mode list, in the order its space key cycles through it.
const char* const* const viewerModes = modeList;
constexpr int viewerModeCount = modeListSize;
constexpr int attachmentWidth = 1024;
constexpr int attachmentHeight = 768;

void applyModeArguments(benchmark::internal::Benchmark* benchmark) {
    benchmark->DenseRange(0, viewerModeCount - 1);
}

void parseModeString(benchmark::State& state) {
    const char* mode = viewerModes[state.range(0)];
    FramebufferObject object(nullptr);
    for (auto _ : state) {
        object.parseModeString(mode);
        benchmark::DoNotOptimize(object.colorFormatClass);
        benchmark::ClobberMemory();
    }
    state.SetLabel(mode);
}
BENCHMARK(parseModeString)->Apply(applyModeArguments);

// One iteration rebuilds the object for each of the ten modes once; glFinish makes the driver's
// work part of the time.
void reinitializeThroughViewerModes(benchmark::State& state) {
    testgl::openWindow();
    FramebufferObject object("rgba=4x8t depth=24t stencil=t");
    object.initialize(attachmentWidth, attachmentHeight);
    for (auto _ : state) {
        for (int mode = 0; mode < viewerModeCount; ++mode) {
            object.reinitialize(attachmentWidth, attachmentHeight, viewerModes[mode]);
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * viewerModeCount);
}
BENCHMARK(reinitializeThroughViewerModes)->Unit(benchmark::kMillisecond);

// The offscreen pass of a frame without its drawing: what the object itself costs per frame.
void renderOneFrame(benchmark::State& state) {
    testgl::openWindow();
    const char* mode = viewerModes[state.range(0)];
    FramebufferObject object(mode);
    object.initialize(attachmentWidth, attachmentHeight);
    for (auto _ : state) {
        object.beginRendering(true);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        object.endRendering(true);
        glFinish();
    }
    state.SetLabel(mode);
}
BENCHMARK(renderOneFrame)->Apply(applyModeArguments)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
