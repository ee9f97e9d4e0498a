// Quorlith on OpenGL ES 3, with no window and no X server: an ES 3.0 context on EGL's surfaceless
// platform (Mesa), the class through libepoxy (Quorlith::framebuffer_epoxy, no glewInit), a
// GLSL ES program drawing into a 2D texture layout, and the pixels read back in the pair ES
// reads 8-bit color as. Prints what it read and what the class made; exits 0 when it is right.
#include <quorlith/FramebufferObject.h> // first: through the epoxy target it includes <epoxy/gl.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <vector>

namespace {

// Makes an OpenGL ES 3.0 context current with no surface at all (a 3.1 or 3.2 device gives one
// that is compatible with 3.0).
bool makeHeadlessEsContext() {
    EGLDisplay display =
        eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) ||
        !eglBindAPI(EGL_OPENGL_ES_API)) {
        return false;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount != 1) {
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    return context != EGL_NO_CONTEXT &&
           eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

// The lower-left triangle of the target, from gl_VertexID (no vertex buffer), in one color.
constexpr char vertexShader[] = R"(#version 300 es
const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0));
void main() { gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0); }
)";
constexpr char fragmentShader[] = R"(#version 300 es
precision mediump float;
out vec4 color;
void main() { color = vec4(1.0, 0.5, 0.0, 1.0); }
)";

GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The RGBA bytes of pixel (x, y), printed; whether they are `expected` within one step.
bool check(const std::vector<unsigned char>& pixels, int width, int x, int y,
           const int (&expected)[4]) {
    const unsigned char* pixel = &pixels[4 * (y * width + x)];
    std::printf("pixel %d,%d: %d %d %d %d\n", x, y, pixel[0], pixel[1], pixel[2], pixel[3]);
    for (int c = 0; c < 4; ++c) {
        if (pixel[c] < expected[c] - 1 || pixel[c] > expected[c] + 1) {
            return false;
        }
    }
    return true;
}

} // namespace

int main() {
    if (!makeHeadlessEsContext()) {
        std::printf("no surfaceless EGL OpenGL ES 3 context\n");
        return 1;
    }
    std::printf("%s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    // No "target": in ES, which has no rectangle textures, that means 2D textures. Depth 32 is
    // made as the float depth format ES has, which the class says on one line.
    FramebufferObject fbo("rgba=8t depth=32t");
    fbo.initialize(64, 32);
    if (!fbo.usesOpenGLES() || !fbo.isComplete() || fbo.textureTarget != GL_TEXTURE_2D ||
        fbo.depthInternalFormat != GL_DEPTH_COMPONENT32F) {
        std::printf("no complete OpenGL ES framebuffer of 2D textures, status 0x%x\n",
                    fbo.status());
        return 1;
    }
    std::printf("made: %s, color 0x%x, depth 0x%x\n", fbo.describe().c_str(),
                fbo.colorInternalFormat, fbo.depthInternalFormat);

    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertexShader));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragmentShader));
    glLinkProgram(program);
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);

    fbo.beginRendering(false); // no pass-through program in ES: the program writes the color
    glClearColor(0.0f, 0.0f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    fbo.endRendering(false);

    // ES reads 8-bit color as RGBA bytes (or the implementation's own pair): another pair is
    // refused with one line.
    const int width = static_cast<int>(fbo.width());
    std::vector<unsigned char> pixels(4 * fbo.width() * fbo.height()); // bottom row first
    if (!fbo.readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data())) {
        std::printf("readColorAttachment failed\n");
        return 1;
    }
    const int drawn[4] = {255, 128, 0, 255};
    const int cleared[4] = {0, 0, 64, 255};
    const bool right = check(pixels, width, 4, 4, drawn) && check(pixels, width, 60, 28, cleared);
    return right && glGetError() == GL_NO_ERROR ? 0 : 1;
}
