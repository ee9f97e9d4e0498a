// Object picking with Quorlith in an OpenGL 3.3 core-profile context with no window (EGL's
// surfaceless platform): the scene draws its color and, into an R32UI attachment beside it, the
// id of each object; a click reads that attachment one pixel at a time. Ids are whole 32-bit
// numbers (4000000000 among them), read back exactly. Prints what it picked; exits 0 when it is
// right.
#include <quorlith/FramebufferObject.h> // first: it includes <GL/glew.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <utility>

namespace {

constexpr char pickingLayout[] = "colors=rgba8t,r32uit depth=24t";
constexpr int width = 64;
constexpr int height = 64;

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

// One object: a square of the target, moved by "offset", at depth "depth", with its id.
constexpr char vertexShader[] = R"(#version 330 core
uniform vec2 offset;
uniform float depth;
const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0),
                                vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
void main() { gl_Position = vec4(corners[gl_VertexID] * 0.8 + offset, depth, 1.0); }
)";
constexpr char fragmentShader[] = R"(#version 330 core
uniform uint id;
layout(location = 0) out vec4 color;
layout(location = 1) out uint objectId;
void main() { color = vec4(float(id % 7u) / 7.0, 0.5, 0.5, 1.0); objectId = id; }
)";

GLuint makeProgram() {
    const GLuint program = glCreateProgram();
    for (const auto& [type, source] : {std::pair{GL_VERTEX_SHADER, vertexShader},
                                       std::pair{GL_FRAGMENT_SHADER, fragmentShader}}) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked == GL_TRUE ? program : 0;
}

struct Object {
    GLuint id;
    float x, y, depth;
};
// Two squares overlap in the middle: the nearer one (the smaller depth) wins there.
constexpr Object scene[] = {
    {1, -0.9f, -0.9f, 0.5f}, {2, 0.1f, 0.1f, 0.5f}, {4000000000u, -0.4f, -0.4f, 0.0f}};
constexpr GLuint nothing = 0; ///< the id of the background

struct Click {
    int x, y;
    GLuint expected;
};
constexpr Click clicks[] = {{6, 6, 1}, {58, 58, 2}, {32, 32, 4000000000u}, {60, 4, nothing}};

} // namespace

int main() {
    if (!makeCoreContext() || !initialiseGlew()) {
        std::printf("no surfaceless EGL 3.3 core context\n");
        return 1;
    }
    const GLuint program = makeProgram();
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    FramebufferObject target(pickingLayout);
    target.initialize(width, height);
    if (program == 0 || !target.isComplete()) {
        std::printf("shaders or layout incomplete: status 0x%x\n", target.status());
        return 1;
    }

    target.beginRendering(false);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    target.clearColorAttachment(1, &nothing); // glClear on an integer attachment is undefined
    glEnable(GL_DEPTH_TEST);
    glUseProgram(program);
    for (const Object& object : scene) {
        glUniform2f(glGetUniformLocation(program, "offset"), object.x, object.y);
        glUniform1f(glGetUniformLocation(program, "depth"), object.depth);
        glUniform1ui(glGetUniformLocation(program, "id"), object.id);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }
    glDisable(GL_DEPTH_TEST);
    target.endRendering(false);

    bool right = true;
    std::printf("%s\n", pickingLayout);
    for (const Click& click : clicks) {
        GLuint id = 12345;
        const bool read = target.readColorAttachment(1, click.x, click.y, 1, 1, GL_RED_INTEGER,
                                                     GL_UNSIGNED_INT, &id);
        std::printf("  click %d,%d: id %u (expected %u)\n", click.x, click.y, id, click.expected);
        right = right && read && id == click.expected;
    }
    return right && glGetError() == GL_NO_ERROR ? 0 : 1;
}
