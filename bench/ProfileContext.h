// What the benchmarks of quorlith_profile_bench share: the surfaceless EGL context of each
// profile, made once and made current on demand, and the flag that fails the program when any
// benchmark's GL work went wrong.
#pragma once

namespace bench {

enum class Profile { compatibility, core };
/// "compatibility" or "core", as the benchmarks' names say it.
const char* nameOf(Profile profile);

/// Makes the context of `profile` current (creating it on first use) and loads GLEW for it;
/// false when it cannot be made.
bool useContext(Profile profile);

/// Set by a benchmark whose GL work went wrong: the program then exits 1.
extern bool anyFault;

/// The capture loops of CaptureBench.cpp.
void registerCaptureBenchmarks();
/// The G-buffer build and frame of GBufferBench.cpp.
void registerGBufferBenchmarks();

} // namespace bench
