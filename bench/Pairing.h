// The paired timing of the benchmarks that hold the class beside hand-written GL: the two
// pieces of work in turns, alternating which goes first, each finished (glFinish) before its
// clock stops. The GL comes from the benchmark's loader (GLEW or libepoxy): include the class's
// header before this one.
#pragma once

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <functional>

namespace bench {

/// Call first in main. Every pair frees and allocates megabytes of image memory (llvmpipe backs
/// each texture and renderbuffer with the heap). With glibc's defaults a free can hand the top of
/// the heap, or a whole mapping, back to the kernel, and the next allocation takes fresh pages
/// that fault in one by one: whichever half of a pair happens to grow the heap pays for them, so
/// under load one half can cost several times the other for a reason neither half's GL calls
/// hold. Keeping freed memory in the process lets both halves reuse the same pages (32 MiB is
/// glibc's largest mapping threshold; every image here is smaller).
inline void keepFreedMemoryInProcess() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

/// How long `work` takes, the GL's share finished.
inline double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Times `classWork` and `rawWork` in turns; the benchmark's time is the class's, the counters
/// rawGl (ms) and classOverRawGl hold the reference.
inline void timeBesideRaw(benchmark::State& state, const std::function<void()>& classWork,
                          const std::function<void()>& rawWork) {
    double classSeconds = 0.0;
    double rawSeconds = 0.0;
    bool classFirst = true;
    for (auto _ : state) {
        double seconds = 0.0;
        if (classFirst) {
            seconds = secondsOf(classWork);
            rawSeconds += secondsOf(rawWork);
        } else {
            rawSeconds += secondsOf(rawWork);
            seconds = secondsOf(classWork);
        }
        classSeconds += seconds;
        state.SetIterationTime(seconds);
        classFirst = !classFirst;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["rawGl"] = rawSeconds / iterations * 1e3;
    state.counters["classOverRawGl"] = rawSeconds > 0.0 ? classSeconds / rawSeconds : 0.0;
}

} // namespace bench
