// A point light's shadow with Quorlith's depth cube, in an OpenGL 3.3 core-profile context with
// no window (EGL's surfaceless platform). A square occluder hangs in front of the light, in the
// upper right of the +Z direction only. The first pass renders its depth from the light into
// each of the six faces of a "depth=24t target=cube" layout, one face a pass; the second pass
// samples that cube from a shader to tell, for a few points around the light, whether they are
// lit or in the occluder's shadow. Prints each point's verdict; exits 0 when all are right (only
// the point behind the occluder is in shadow, which a face drawn in the wrong direction or the
// wrong face would get wrong).
#include <quorlith/FramebufferObject.h> // first: it includes <GL/glew.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <array>
#include <cmath>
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

constexpr float nearPlane = 0.1f;
constexpr float farPlane = 20.0f;

using Matrix = std::array<float, 16>; // column-major, as GLSL takes it
using Vector = std::array<float, 3>;

// What each cube face sees from the light: its direction and its up vector, in the face order
// +X, -X, +Y, -Y, +Z, -Z. These are the orientations cube-map sampling uses: s and t of a face
// run along the axes that a 90-degree camera looking that way, with that up vector, sees.
constexpr Vector faceDirections[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                      {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
constexpr Vector faceUps[6] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1},
                               {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};

Vector cross(const Vector& a, const Vector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A 90-degree square perspective from the origin looking along `direction`.
Matrix faceViewProjection(int face) {
    const Vector& forward = faceDirections[face];
    const Vector& up = faceUps[face];
    const Vector right = cross(forward, up);
    // View: rows are right, up and -forward (the camera looks down its -z).
    const float view[3][3] = {{right[0], right[1], right[2]},
                              {up[0], up[1], up[2]},
                              {-forward[0], -forward[1], -forward[2]}};
    const float a = -(farPlane + nearPlane) / (farPlane - nearPlane);
    const float b = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
    Matrix m{};
    for (int column = 0; column < 3; ++column) {
        m[column * 4 + 0] = view[0][column];
        m[column * 4 + 1] = view[1][column];
        m[column * 4 + 2] = a * view[2][column];
        m[column * 4 + 3] = -view[2][column];
    }
    m[14] = b;
    return m;
}

// The occluder: a unit square at z = 2 covering x and y from 0 to 1, two triangles.
constexpr char occluderVertexShader[] = R"(#version 330 core
uniform mat4 viewProjection;
const vec3 corners[6] = vec3[6](vec3(0, 0, 2), vec3(1, 0, 2), vec3(1, 1, 2),
                                vec3(0, 0, 2), vec3(1, 1, 2), vec3(0, 1, 2));
void main() { gl_Position = viewProjection * vec4(corners[gl_VertexID], 1.0); }
)";
constexpr char depthOnlyFragmentShader[] = R"(#version 330 core
void main() {}
)";

// One output pixel per point: red 1 where the point is lit, 0 in shadow. The depth a point
// would have in the face its direction selects comes from its largest coordinate, the distance
// along that face's axis.
constexpr char shadowTestVertexShader[] = R"(#version 330 core
const vec2 corners[3] = vec2[3](vec2(-1, -1), vec2(3, -1), vec2(-1, 3));
void main() { gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0); }
)";
constexpr char shadowTestFragmentShader[] = R"(#version 330 core
uniform samplerCube shadow;
uniform vec3 points[5];
uniform float nearPlane;
uniform float farPlane;
out vec4 color;
void main() {
    vec3 p = points[int(gl_FragCoord.x)];
    vec3 a = abs(p);
    float distance = max(a.x, max(a.y, a.z));
    float ndc = (farPlane + nearPlane) / (farPlane - nearPlane)
              - 2.0 * farPlane * nearPlane / ((farPlane - nearPlane) * distance);
    float depth = 0.5 * ndc + 0.5;
    float nearest = texture(shadow, p).r;
    color = vec4(nearest + 0.001 < depth ? 0.0 : 1.0, 0.0, 0.0, 1.0);
}
)";

struct Point {
    Vector position;
    bool lit;
};

// Behind the occluder's quadrant only the first is shadowed; the others are mirrored around it
// or in other faces altogether.
constexpr Point points[5] = {{{1.0f, 1.0f, 4.0f}, false},
                             {{-1.0f, 1.0f, 4.0f}, true},
                             {{1.0f, -1.0f, 4.0f}, true},
                             {{0.0f, 0.0f, -5.0f}, true},
                             {{5.0f, 0.5f, 0.5f}, true}};

} // namespace

int main() {
    if (!makeCoreContext() || !initialiseGlew()) {
        std::printf("no surfaceless EGL 3.3 core context\n");
        return 1;
    }
    const GLuint occluder = makeProgram(occluderVertexShader, depthOnlyFragmentShader);
    const GLuint shadowTest = makeProgram(shadowTestVertexShader, shadowTestFragmentShader);
    if (occluder == 0 || shadowTest == 0) {
        std::printf("the shaders did not link\n");
        return 1;
    }
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);

    // The light's depth cube: square, one face a pass.
    FramebufferObject shadow("depth=24t target=cube");
    shadow.initialize(256, 256);
    if (!shadow.isComplete()) {
        std::printf("depth cube incomplete: status 0x%x\n", shadow.status());
        return 1;
    }
    glUseProgram(occluder);
    for (int face = 0; face < 6; ++face) {
        shadow.setRenderLayer(face);
        shadow.beginRendering(false);
        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        const Matrix viewProjection = faceViewProjection(face);
        glUniformMatrix4fv(glGetUniformLocation(occluder, "viewProjection"), 1, GL_FALSE,
                           viewProjection.data());
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glDisable(GL_DEPTH_TEST);
        shadow.endRendering(false);
    }

    // The test pass samples the whole cube: one pixel per point.
    FramebufferObject verdicts("rgba=8t target=2d");
    verdicts.initialize(5, 1);
    shadow.bindDepthTexture(); // the cube, on GL_TEXTURE_CUBE_MAP of unit 0
    verdicts.beginRendering(false);
    glUseProgram(shadowTest);
    glUniform1i(glGetUniformLocation(shadowTest, "shadow"), 0);
    glUniform1f(glGetUniformLocation(shadowTest, "nearPlane"), nearPlane);
    glUniform1f(glGetUniformLocation(shadowTest, "farPlane"), farPlane);
    for (int i = 0; i < 5; ++i) {
        const std::string name = "points[" + std::to_string(i) + "]";
        glUniform3fv(glGetUniformLocation(shadowTest, name.c_str()), 1, points[i].position.data());
    }
    glDrawArrays(GL_TRIANGLES, 0, 3);
    verdicts.endRendering(false);

    std::vector<unsigned char> pixels(4 * 5);
    verdicts.readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    bool right = true;
    for (int i = 0; i < 5; ++i) {
        const bool lit = pixels[4 * i] > 127;
        const Vector& p = points[i].position;
        std::printf("point %5.1f %5.1f %5.1f: %s%s\n", p[0], p[1], p[2], lit ? "lit" : "in shadow",
                    lit == points[i].lit ? "" : " (wrong)");
        right = right && lit == points[i].lit;
    }
    glDeleteProgram(occluder);
    glDeleteProgram(shadowTest);
    glDeleteVertexArrays(1, &vertexArray);
    return right && glGetError() == GL_NO_ERROR ? 0 : 1;
}
