// Quorlith in an OpenGL 3.3 core-profile context with no window (EGL's surfaceless platform):
// the program's own GLSL shaders draw a triangle into a float 2D-texture layout and a float
// renderbuffer layout, and the values read back stay above 1.0, unclamped. Prints what it read;
// exits 0 when it is right.
#include <quorlith/FramebufferObject.h> // first: it includes <GL/glew.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <vector>

namespace {

bool makeCoreContext() {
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
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    return context != EGL_NO_CONTEXT &&
           eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

// In a core context GLEW must be told to load every entry point, not only those of the
// extensions it finds listed. Under EGL, Debian's GLEW (built for GLX) then returns
// GLEW_ERROR_NO_GLX_DISPLAY (4) after loading them all: that is success here.
bool initialiseGlew() {
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    if (result == GLEW_OK || result == GLEW_ERROR_NO_GLX_DISPLAY) {
        return true;
    }
    std::printf("glewInit: %s\n", reinterpret_cast<const char*>(glewGetErrorString(result)));
    return false;
}

// A triangle over the lower-left half of the target, in one color given as a uniform. The
// vertices come from gl_VertexID; core still wants a vertex array object bound to draw.
constexpr char vertexShader[] = R"(#version 330 core
const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0));
void main() { gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0); }
)";
constexpr char fragmentShader[] = R"(#version 330 core
uniform vec4 color;
out vec4 fragmentColor;
void main() { fragmentColor = color; }
)";

GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

GLuint makeProgram() {
    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertexShader));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragmentShader));
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked == GL_TRUE ? program : 0;
}

// The RGBA of pixel (x, y), printed; whether it is `expected` within a float's rounding.
bool check(const std::vector<float>& pixels, int width, int x, int y, const float (&expected)[4]) {
    const float* pixel = &pixels[4 * (y * width + x)];
    std::printf("  pixel %d,%d: %.2f %.2f %.2f %.2f\n", x, y, pixel[0], pixel[1], pixel[2],
                pixel[3]);
    for (int c = 0; c < 4; ++c) {
        if (pixel[c] < expected[c] - 1e-3f || pixel[c] > expected[c] + 1e-3f) {
            return false;
        }
    }
    return true;
}

bool renderAndCheck(const char* modeString, GLuint program) {
    std::printf("%s\n", modeString);
    FramebufferObject fbo(modeString);
    fbo.initialize(64, 32);
    if (!fbo.usesCoreProfile() || !fbo.isComplete()) {
        std::printf("  not built for core, or incomplete: status 0x%x\n", fbo.status());
        return false;
    }

    // In core nothing clamps what a shader writes into float color: 1.5 stays 1.5.
    const float drawn[4] = {1.5f, 0.0f, 0.5f, 1.0f};
    const float cleared[4] = {0.25f, 0.5f, 2.0f, 1.0f};
    fbo.beginRendering(false); // there is no pass-through program in core either way
    glClearColor(cleared[0], cleared[1], cleared[2], cleared[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    glUniform4fv(glGetUniformLocation(program, "color"), 1, drawn);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    fbo.endRendering(false);

    const int width = static_cast<int>(fbo.width());
    std::vector<float> pixels(4 * fbo.width() * fbo.height()); // RGBA, bottom row first
    if (!fbo.readColorAttachment(0, GL_RGBA, GL_FLOAT, pixels.data())) {
        std::printf("  readColorAttachment failed\n");
        return false;
    }
    return check(pixels, width, 4, 4, drawn) && check(pixels, width, 60, 28, cleared);
}

} // namespace

int main() {
    if (!makeCoreContext()) {
        std::printf("no surfaceless EGL 3.3 core context\n");
        return 1;
    }
    if (!initialiseGlew()) {
        return 1;
    }
    const GLuint program = makeProgram();
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    if (program == 0) {
        std::printf("the shaders did not link\n");
        return 1;
    }

    // Float color as a 2D texture (sampled with coordinates 0..1), then as a renderbuffer.
    bool right = renderAndCheck("rgba=32t depth=24t target=2d", program);
    right = renderAndCheck("rgba=32 depth=24", program) && right;
    return right && glGetError() == GL_NO_ERROR ? 0 : 1;
}
