// An environment map with Quorlith's color cube, in an OpenGL 3.3 core-profile context with no
// window (EGL's surfaceless platform). Each face of a "rgba=8t target=cube levels=all" layout is
// rendered in its own pass (here: filled with the color of the sky in that direction, a red +X,
// a green +Y, a blue +Z and their complements), its mip chain built with generateMipmaps, and
// the cube then sampled by a reflective object: a mirror seen head-on, one pixel per facet,
// each facet's normal sending the view ray to another face. Prints what each facet reflects;
// exits 0 when each reflects the face it faces, and the blurriest level the average of its face.
#include <quorlith/FramebufferObject.h> // first: it includes <GL/glew.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <array>
#include <cstdio>
#include <string>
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

// Core contexts need glewExperimental; under EGL Debian's GLEW returns GLEW_ERROR_NO_GLX_DISPLAY
// (4) after loading everything, which is success here.
bool initialiseGlew() {
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    return result == GLEW_OK || result == GLEW_ERROR_NO_GLX_DISPLAY;
}

GLuint makeProgram(const char* vertexSource, const char* fragmentSource) {
    const GLuint program = glCreateProgram();
    for (const auto& [type, source] :
         {std::pair{GL_VERTEX_SHADER, vertexSource}, {GL_FRAGMENT_SHADER, fragmentSource}}) {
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

// The sky's color in each face's direction, in the face order +X, -X, +Y, -Y, +Z, -Z.
constexpr std::array<float, 3> skyColors[6] = {{1, 0, 0}, {0, 1, 1}, {0, 1, 0},
                                               {1, 0, 1}, {0, 0, 1}, {1, 1, 0}};

// The mirror: one facet per output pixel, the viewer looking down -z at it. reflect() sends the
// view ray off each facet's normal into the cube.
constexpr char mirrorVertexShader[] = R"(#version 330 core
const vec2 corners[3] = vec2[3](vec2(-1, -1), vec2(3, -1), vec2(-1, 3));
void main() { gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0); }
)";
constexpr char mirrorFragmentShader[] = R"(#version 330 core
uniform samplerCube environment;
uniform vec3 normals[4];
uniform float level;
out vec4 color;
void main() {
    vec3 view = vec3(0.0, 0.0, -1.0);
    vec3 ray = reflect(view, normalize(normals[int(gl_FragCoord.x)]));
    color = textureLod(environment, ray, level);
}
)";

struct Facet {
    std::array<float, 3> normal;
    int reflectedFace; ///< the face the reflected ray reaches
};

// Facing the viewer: the ray comes straight back (+Z). Tilted 45 degrees: to +X, +Y, -Y.
constexpr Facet facets[4] = {{{0.0f, 0.0f, 1.0f}, 4},
                             {{0.7071f, 0.0f, 0.7071f}, 0},
                             {{0.0f, 0.7071f, 0.7071f}, 2},
                             {{0.0f, -0.7071f, 0.7071f}, 3}};

bool near(unsigned char value, float expected) {
    return value >= expected * 255.0f - 3.0f && value <= expected * 255.0f + 3.0f;
}

// Draws the mirror at cube level `level` and checks each facet against `expected(facet)`.
template <typename Expected>
bool reflectAndCheck(FramebufferObject& environment, GLuint program, float level,
                     Expected expected) {
    FramebufferObject mirror("rgba=8t target=2d");
    mirror.initialize(4, 1);
    environment.bindColorTexture(0); // the whole cube, on GL_TEXTURE_CUBE_MAP of unit 0
    // Sampling a level past 0 needs a mipmap filter; the chain is complete after
    // generateMipmaps, whose base and max level cover it.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    mirror.beginRendering(false);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "environment"), 0);
    glUniform1f(glGetUniformLocation(program, "level"), level);
    for (int i = 0; i < 4; ++i) {
        const std::string name = "normals[" + std::to_string(i) + "]";
        glUniform3fv(glGetUniformLocation(program, name.c_str()), 1, facets[i].normal.data());
    }
    glDrawArrays(GL_TRIANGLES, 0, 3);
    mirror.endRendering(false);

    std::vector<unsigned char> pixels(4 * 4);
    mirror.readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    bool right = true;
    for (int i = 0; i < 4; ++i) {
        const std::array<float, 3> wanted = expected(facets[i]);
        const unsigned char* pixel = &pixels[4 * i];
        const bool ok =
            near(pixel[0], wanted[0]) && near(pixel[1], wanted[1]) && near(pixel[2], wanted[2]);
        std::printf("level %.0f, facet %d reflects %3d %3d %3d%s\n", level, i, pixel[0], pixel[1],
                    pixel[2], ok ? "" : " (wrong)");
        right = right && ok;
    }
    return right;
}

} // namespace

int main() {
    if (!makeCoreContext() || !initialiseGlew()) {
        std::printf("no surfaceless EGL 3.3 core context\n");
        return 1;
    }
    const GLuint program = makeProgram(mirrorVertexShader, mirrorFragmentShader);
    if (program == 0) {
        std::printf("the shaders did not link\n");
        return 1;
    }
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);

    // The environment: a square cube with its whole mip chain, one face a pass. A real program
    // draws its scene from the object's position here, with a 90-degree camera per face.
    FramebufferObject environment("rgba=8t depth=24t target=cube levels=all");
    environment.initialize(64, 64);
    if (!environment.isComplete()) {
        std::printf("color cube incomplete: status 0x%x\n", environment.status());
        return 1;
    }
    for (int face = 0; face < 6; ++face) {
        environment.setRenderLayer(face);
        environment.beginRendering(false);
        glClearColor(skyColors[face][0], skyColors[face][1], skyColors[face][2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // A white patch of a sixteenth of the face in its lower-left corner, away from its
        // centre, so that the smallest level (the face's average) differs from its plain color.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 16, 16);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        environment.endRendering(false);
    }
    environment.generateMipmaps();

    // Level 0 where a facet's ray meets the face (its centre) is the sky's color there; the last
    // level is the whole face averaged, a sixteenth white and the rest sky.
    const auto plain = [](const Facet& f) { return skyColors[f.reflectedFace]; };
    const auto averaged = [](const Facet& f) {
        std::array<float, 3> mean{};
        for (int c = 0; c < 3; ++c) {
            mean[c] = (1.0f + 15.0f * skyColors[f.reflectedFace][c]) / 16.0f;
        }
        return mean;
    };
    const float lastLevel = static_cast<float>(environment.levelCount - 1);
    bool right = reflectAndCheck(environment, program, 0.0f, plain);
    right = reflectAndCheck(environment, program, lastLevel, averaged) && right;

    glDeleteProgram(program);
    glDeleteVertexArrays(1, &vertexArray);
    return right && glGetError() == GL_NO_ERROR ? 0 : 1;
}
