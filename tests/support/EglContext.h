// A real OpenGL context with no window and no X server: Mesa's surfaceless EGL platform, a
// compatibility-profile context as the class needs. Several can exist in one process, each with
// names of its own or sharing them with another, for tests of what an object does in a context
// that is not its own.
#pragma once

namespace testgl {

class EglContext {
  public:
    /// Creates the context, sharing objects with `shareWith` when it is given. Check `valid()`.
    explicit EglContext(const EglContext* shareWith = nullptr);
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    bool valid() const { return context != nullptr; }
    /// Makes this context current on the calling thread, without a surface; true on success.
    bool makeCurrent() const;
    /// Leaves the calling thread with no current context; true on success.
    static bool releaseCurrent();
    /// The EGLContext, to compare with eglGetCurrentContext().
    void* handle() const { return context; }

  private:
    void* context = nullptr;
};

/// glewInit in the current context, once per process. GLEW built for GLX reports that there is
/// no GLX display, yet loads the GL entry points and extension flags first: true in that case
/// too.
bool loadGlew();

} // namespace testgl
