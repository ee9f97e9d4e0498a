// Deferred shading with Quorlith in an OpenGL 3.3 core-profile context with no window (EGL's
// surfaceless platform). The geometry pass writes a G-buffer of mixed formats in one draw, one
// output per attachment: albedo (RGBA8), normal (RGBA16F), view depth (R32F) and a material's
// roughness and metalness (RG16F). The lighting pass samples the four attachments as textures
// and shades into a float target. A "colors=" layout draws into every attachment: no
// glDrawBuffers here. Prints what it read; exits 0 when it is right.
#include <quorlith/FramebufferObject.h> // first: it includes <GL/glew.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

constexpr char gBufferLayout[] = "colors=rgba8t,rgba16ft,r32ft,rg16ft depth=24t target=2d";
constexpr char lightLayout[] = "rgba=16t target=2d";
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

GLuint makeProgram(const char* vertex, const char* fragment) {
    const GLuint program = glCreateProgram();
    for (const auto& [type, source] :
         {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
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

// Vertices 0..2: a triangle over the lower-left half, at depth 0.5; 3..5: the whole target.
constexpr char vertexShader[] = R"(#version 330 core
const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0),
                                vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
void main() { gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0); }
)";

// The surface: red, facing +z tilted toward +x, 3 units away, rough and not metallic.
constexpr char geometryShader[] = R"(#version 330 core
layout(location = 0) out vec4 albedo;
layout(location = 1) out vec4 normal;
layout(location = 2) out float viewDepth;
layout(location = 3) out vec2 material;
void main() {
    albedo = vec4(0.8, 0.1, 0.1, 1.0);
    normal = vec4(normalize(vec3(0.6, 0.0, 0.8)), 0.0);
    viewDepth = 3.0;
    material = vec2(0.5, 0.0);
}
)";

// A directional light from +z, fading with the view depth; the rough surface loses a little.
constexpr char lightingShader[] = R"(#version 330 core
uniform sampler2D albedo;
uniform sampler2D normal;
uniform sampler2D viewDepth;
uniform sampler2D material;
uniform vec2 size;
out vec4 color;
void main() {
    vec2 at = gl_FragCoord.xy / size;
    float lambert = max(dot(texture(normal, at).xyz, vec3(0.0, 0.0, 1.0)), 0.0);
    float fade = 1.0 / (1.0 + 0.1 * texture(viewDepth, at).r);
    float rough = 1.0 - 0.25 * texture(material, at).r;
    color = vec4(texture(albedo, at).rgb * lambert * fade * rough, 1.0);
}
)";

bool near(float value, float expected) {
    return std::fabs(value - expected) < 0.01f;
}

} // namespace

int main() {
    if (!makeCoreContext() || !initialiseGlew()) {
        std::printf("no surfaceless EGL 3.3 core context\n");
        return 1;
    }
    const GLuint geometry = makeProgram(vertexShader, geometryShader);
    const GLuint lighting = makeProgram(vertexShader, lightingShader);
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    FramebufferObject gBuffer(gBufferLayout);
    FramebufferObject light(lightLayout);
    gBuffer.initialize(width, height);
    light.initialize(width, height);
    if (geometry == 0 || lighting == 0 || !gBuffer.isComplete() || !light.isComplete()) {
        std::printf("shaders or layouts incomplete: status 0x%x, 0x%x\n", gBuffer.status(),
                    light.status());
        return 1;
    }

    // Geometry pass: every attachment at once, the background cleared to zero.
    gBuffer.beginRendering(false);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(geometry);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisable(GL_DEPTH_TEST);
    gBuffer.endRendering(false);

    // Lighting pass: the four attachments on units 0..3.
    light.beginRendering(false);
    glUseProgram(lighting);
    const char* const samplers[] = {"albedo", "normal", "viewDepth", "material"};
    for (int unit = 0; unit < 4; ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        gBuffer.bindColorTexture(unit);
        glUniform1i(glGetUniformLocation(lighting, samplers[unit]), unit);
    }
    glActiveTexture(GL_TEXTURE0);
    glUniform2f(glGetUniformLocation(lighting, "size"), width, height);
    glDrawArrays(GL_TRIANGLES, 3, 3);
    light.endRendering(false);

    // 0.8 x 0.8 (lambert) x 1/1.3 (fade) x 0.875 (rough) on the surface, black elsewhere.
    float lit[4] = {};
    float background[4] = {};
    light.readColorAttachment(0, 8, 8, 1, 1, GL_RGBA, GL_FLOAT, lit);
    light.readColorAttachment(0, 56, 56, 1, 1, GL_RGBA, GL_FLOAT, background);
    const float expected = 0.8f * 0.8f / 1.3f * 0.875f;
    std::printf("%s\n  surface: %.3f %.3f %.3f (expected %.3f)\n  background: %.3f %.3f %.3f\n",
                gBufferLayout, lit[0], lit[1], lit[2], expected, background[0], background[1],
                background[2]);
    const bool right = near(lit[0], expected) && near(lit[1], expected / 8.0f) &&
                       near(background[0], 0.0f) && glGetError() == GL_NO_ERROR;
    return right ? 0 : 1;
}
