// The paired timing of the benchmarks that hold the class beside hand-written GL: the two
// pieces of work in turns, alternating which goes first, each finished (glFinish) before its
// clock stops. The GL comes from the benchmark's loader (GLEW or libepoxy): include the class's
// header before this one.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace bench {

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
