// The paired timing of the benchmarks that hold the class beside hand-written GL: the two
// pieces of work in turns, alternating which goes first, each finished (glFinish) before its
// clock stops, and every ratio taken within one round, so that a round another process slowed
// moves one ratio of many rather than a sum. The GL comes from the benchmark's loader (GLEW or
// libepoxy): include the class's header before this one.
#pragma once

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

namespace bench {

/// Call first in main. Every pair frees and allocates megabytes of image memory (llvmpipe backs
/// each texture and renderbuffer with the heap). With glibc's defaults a free can hand the top of
/// the heap, or a whole mapping, back to the kernel, and the next allocation takes fresh pages
/// that fault in one by one: whichever half of a pair happens to grow the heap pays for them, so
/// under load one half can cost several times the other for a reason neither half's GL calls
/// hold. Keeping freed memory in the process lets both halves reuse the same pages (32 MiB is
/// glibc's largest mapping threshold: only an image larger than that still gets a mapping of its
/// own). The setting goes into the results' context as "allocator", where the figures are read.
inline void keepFreedMemoryInProcess() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::AddCustomContext("allocator",
                                "freed memory kept in the process (glibc M_MMAP_THRESHOLD 32 MiB, "
                                "M_TRIM_THRESHOLD 1 GiB)");
}

/// The value below which `fraction` (0 to 1) of `values` lie, interpolated linearly between the
/// two nearest of them once sorted: 0.5 gives the median (of an even count the mean of the
/// middle two), 0.25 and 0.75 the quartiles. 0 when there are none.
inline double percentileOf(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const double position = fraction * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(position));
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double weight = position - static_cast<double>(below);
    return values[below] + (values[above] - values[below]) * weight;
}

/// The ratios of two series of times, round by round: their median and quartiles.
struct RatioSpread {
    double median = 0.0;
    double p25 = 0.0;
    double p75 = 0.0;
};

/// numerators[i] / denominators[i] for every round both have (a zero denominator gives no
/// ratio), summarised.
inline RatioSpread pairedRatios(const std::vector<double>& numerators,
                                const std::vector<double>& denominators) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < numerators.size() && i < denominators.size(); ++i) {
        if (denominators[i] > 0.0) {
            ratios.push_back(numerators[i] / denominators[i]);
        }
    }
    return {percentileOf(ratios, 0.5), percentileOf(ratios, 0.25), percentileOf(ratios, 0.75)};
}

/// Sets counter `name` to the median of the per-round ratios, and ratioP25 and ratioP75 to
/// their quartiles: the spread of the rounds around it.
inline void reportRatio(benchmark::State& state, const char* name, const RatioSpread& ratio) {
    state.counters[name] = ratio.median;
    state.counters["ratioP25"] = ratio.p25;
    state.counters["ratioP75"] = ratio.p75;
}

/// How long `work` takes, the GL's share finished.
inline double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// The ratios of rounds taken two by two, a round where the class went first with the next,
/// where it went second: whichever half of a round runs second can pay for what the first left
/// behind (llvmpipe's deferred work, caches, freed memory), by as much as a factor of two for
/// the large rebuilds. A ratio per single round would then split into two groups by order, and
/// their median would land between them, anywhere; each pair holds one of each order.
inline RatioSpread balancedRatios(const std::vector<double>& numerators,
                                  const std::vector<double>& denominators) {
    if (numerators.size() < 2) {
        return pairedRatios(numerators, denominators);
    }
    std::vector<double> pairedNumerators;
    std::vector<double> pairedDenominators;
    for (std::size_t i = 0; i + 1 < numerators.size() && i + 1 < denominators.size(); i += 2) {
        pairedNumerators.push_back(numerators[i] + numerators[i + 1]);
        pairedDenominators.push_back(denominators[i] + denominators[i + 1]);
    }
    return pairedRatios(pairedNumerators, pairedDenominators);
}

/// Times `classWork` and `rawWork` in turns, one of each a round, alternating which goes first.
/// The benchmark's time is the class's round; the counters are rawGl (the median raw round, ms),
/// classOverRawGl (the median over the pairs of rounds, one of each order, of class seconds /
/// raw seconds of the same pair) and ratioP25, ratioP75 (the quartiles of those ratios).
inline void timeBesideRaw(benchmark::State& state, const std::function<void()>& classWork,
                          const std::function<void()>& rawWork) {
    std::vector<double> classSeconds;
    std::vector<double> rawSeconds;
    bool classFirst = true;
    for (auto _ : state) {
        double seconds = 0.0;
        double raw = 0.0;
        if (classFirst) {
            seconds = secondsOf(classWork);
            raw = secondsOf(rawWork);
        } else {
            raw = secondsOf(rawWork);
            seconds = secondsOf(classWork);
        }
        classSeconds.push_back(seconds);
        rawSeconds.push_back(raw);
        state.SetIterationTime(seconds);
        classFirst = !classFirst;
    }
    state.counters["rawGl"] = percentileOf(rawSeconds, 0.5) * 1e3;
    reportRatio(state, "classOverRawGl", balancedRatios(classSeconds, rawSeconds));
}

} // namespace bench
