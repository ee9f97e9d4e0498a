// Quorlith with no window and no X server: an OpenGL context on EGL's surfaceless platform
// (Mesa), a float color layout rendered with the fixed-function pipeline, and its values read
// back, the clear color's 2.0 among them. Prints what it read; exits 0 when it is right.
#include <quorlith/FramebufferObject.h> // first: it includes <GL/glew.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <vector>

namespace {

// Makes a compatibility-profile context current with no surface at all.
bool makeHeadlessContext() {
    EGLDisplay display =
        eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) ||
        !eglBindAPI(EGL_OPENGL_API)) {
        return false;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount != 1) {
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    return context != EGL_NO_CONTEXT &&
           eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

// GLEW as Debian builds it also initialises GLX. Under EGL there is no GLX display, so glewInit
// returns GLEW_ERROR_NO_GLX_DISPLAY (4), but only after it has loaded every GL entry point and
// extension flag of the current context: GLEW checks GL first and stops at its first failure.
// So 4 is success here, and any other code a real failure (no context, no GL version).
bool initialiseGlew() {
    const GLenum result = glewInit();
    if (result == GLEW_OK || result == GLEW_ERROR_NO_GLX_DISPLAY) {
        return true;
    }
    std::printf("glewInit: %s\n", reinterpret_cast<const char*>(glewGetErrorString(result)));
    return false;
}

// The RGBA of pixel (x, y), printed; whether it is `expected` within a float's rounding.
bool check(const std::vector<float>& pixels, int width, int x, int y, const float (&expected)[4]) {
    const float* pixel = &pixels[4 * (y * width + x)];
    std::printf("pixel %d,%d: %.2f %.2f %.2f %.2f\n", x, y, pixel[0], pixel[1], pixel[2], pixel[3]);
    for (int c = 0; c < 4; ++c) {
        if (pixel[c] < expected[c] - 1e-3f || pixel[c] > expected[c] + 1e-3f) {
            return false;
        }
    }
    return true;
}

} // namespace

int main() {
    if (!makeHeadlessContext()) {
        std::printf("no surfaceless EGL context\n");
        return 1;
    }
    if (!initialiseGlew()) {
        return 1;
    }

    FramebufferObject fbo("rgba=32t depth=24t"); // 32-bit float color, 24-bit depth textures
    fbo.initialize(64, 32);
    if (!fbo.isComplete()) {
        std::printf("incomplete framebuffer, status 0x%x\n", fbo.status());
        return 1;
    }

    // The left half drawn over a clear color beyond 1.0, which float color keeps. (A vertex color
    // is clamped to 0..1 before it gets there, unless glClampColor says otherwise.)
    fbo.beginRendering(true); // true: float color goes through the pass-through program
    glClearColor(0.25f, 0.5f, 2.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1.0f, 0.0f, 0.5f, 1.0f);
    glRectf(-1.0f, -1.0f, 0.0f, 1.0f); // identity matrices: the left half
    fbo.endRendering(true);

    const int width = static_cast<int>(fbo.width());
    std::vector<float> pixels(4 * fbo.width() * fbo.height()); // RGBA, bottom row first
    if (!fbo.readColorAttachment(0, GL_RGBA, GL_FLOAT, pixels.data())) {
        std::printf("readColorAttachment failed\n");
        return 1;
    }
    const float drawn[4] = {1.0f, 0.0f, 0.5f, 1.0f};
    const float cleared[4] = {0.25f, 0.5f, 2.0f, 1.0f};
    const bool right = check(pixels, width, 8, 16, drawn) && check(pixels, width, 56, 16, cleared);
    return right && glGetError() == GL_NO_ERROR ? 0 : 1;
}
