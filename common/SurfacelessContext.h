// An OpenGL context with no window and no X server: Mesa's surfaceless EGL platform. The tool
// builds its layouts in one where no X display answers; the tests and the benchmarks make theirs
// the same way. No EGL type appears here: an EGLContext is a pointer, passed as one.
#pragma once

namespace quorlith {

/// The context asked for: a compatibility profile of any version (the default), a core
/// profile of at least `majorVersion`.`minorVersion`, or OpenGL ES of that version; a debug
/// context; objects shared with another context.
struct SurfacelessContextRequest {
    bool core = false;
    bool openGLES = false; ///< OpenGL ES `majorVersion`.`minorVersion` (`core` then unused)
    int majorVersion = 3;  ///< of a core profile; a compatibility profile asks no version
    int minorVersion = 3;
    bool debug = false;
    void* shareWith = nullptr; ///< an EGLContext made here, or null
};

/// What went wrong, in the order the steps are taken.
enum class SurfacelessFailure {
    none,
    noPlatform, ///< no surfaceless display, or it has no OpenGL API
    noConfig,   ///< the display offers no OpenGL configuration
    noContext,  ///< the context was refused
};

/// Creates a context on the process's one surfaceless display (initialised on first use, never
/// terminated: that would end every other context made on it), without making it current.
/// The EGLContext, or null with `failure` set.
void* createSurfacelessContext(const SurfacelessContextRequest& request,
                               SurfacelessFailure& failure);
/// Makes `context` current on the calling thread without a surface, or (null) leaves the thread
/// with none; true on success.
bool makeSurfacelessContextCurrent(void* context);
/// Destroys a context createSurfacelessContext made, releasing it first if it is current.
void destroySurfacelessContext(void* context);

} // namespace quorlith
