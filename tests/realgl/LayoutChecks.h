// The checks of plain layouts (one 2D or rectangle image per attachment) that hold in core-profile
// and OpenGL ES debug contexts alike: every layout built, drawn into by the test's own GLSL
// program, read back, sampled through its bind calls and torn down; the stencil test; the
// rendering bracket. Written once in LayoutChecks.cpp, which the core-profile program
// (CoreProfileTest.cpp) and the OpenGL ES one (OpenGLESTest.cpp) both compile; each program gives
// the seam below for its context and instantiates the suites with the layouts it builds. The GL's
// own view of a texture's level and the GL's troubles come from TargetChecks.h's seam, which the
// same programs give already.
#pragma once

#include "TargetChecks.h"

// After the GL header that the class's header brings.
#include "GlslProgram.h"

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace layouts {

using Rgba = std::array<float, 4>;

// ---------------------------------------------------------------------------------------------
// The seam: what the program of each kind of context defines.

/// What the tests' shaders open with: the GLSL version, and in ES the default float precision.
const char* shaderHeader();

/// The lines a build of `mode` prints in this context (what it made otherwise than asked), or
/// empty.
std::string buildLines(const std::string& mode);

/// Color attachment `index` of a `w` x `h` object read in the pair this context reads it in, as
/// RGBA in 0..1 (floats as they are).
std::vector<Rgba> readColor(const FramebufferObject& object, int index, int w, int h);

/// The depth attachment of a `w` x `h` object read in the type this context reads it in, in 0..1.
std::vector<float> readDepth(const FramebufferObject& object, int w, int h);

/// How far color read by readColor may be from what was drawn.
float readTolerance(const FramebufferObject& object);

/// What this context makes of a layout that the others make otherwise: the target a string
/// without one means, or the depth format stencil takes.
void expectContextsOwnChoices(const FramebufferObject& object);

// ---------------------------------------------------------------------------------------------
// What the checks share.

// Small attachments: the calls and the values are under test, not the fill rate.
constexpr int width = 64;
constexpr int height = 48;

// What the test draws: a clear, then the triangle over the lower-left half at depth 0.5 (0.75
// in the depth buffer). Values above 1 show that float color is not clamped.
constexpr Rgba clearColor = {0.25f, 0.5f, 2.0f, 1.0f};
constexpr Rgba triangleColor = {1.5f, 0.0f, 0.5f, 1.0f};
constexpr float triangleDepth = 0.75f;

// Inside the lower-left triangle, and outside it in the upper right.
constexpr int insideX = 4, insideY = 4, outsideX = width - 4, outsideY = height - 4;

extern const GLenum drawBuffers[4];

/// Vertices 0..2 the lower-left triangle, 3..5 a triangle covering the whole target; after
/// shaderHeader().
extern const char shapeVertexShader[];

/// The uniform `color` into four draw buffers; after shaderHeader().
extern const char solidFragmentShader[];

/// shaderHeader() and then `body`, as one source.
std::string shaderSource(const char* body);

/// A program of the shape vertex shader and the fragment shader `fragmentBody`.
testgl::Program shapeProgram(const char* fragmentBody);

/// Draws vertices `firstVertex`..+2 of the shape program `program` in `color` at `depth`.
void drawShape(const testgl::Program& program, int firstVertex, const Rgba& color, float depth);

/// Inside the object: the clear and the triangle into every color attachment, depth tested.
void paintScene(FramebufferObject& object, const testgl::Program& solid);

/// What an attachment of the layout holds where `drawn` was drawn: float classes keep values
/// above 1, 8-bit ones clamp them, rgb reads alpha 1.
Rgba expected(const FramebufferObject& object, const Rgba& drawn);

/// Fails the test where a channel of `actual` is farther than `within` from `wanted`.
void expectNear(const Rgba& actual, const Rgba& wanted, float within, const std::string& where);

/// Pixel (`x`, `y`) of pixels read from an object `w` wide.
Rgba pixelAt(const std::vector<Rgba>& pixels, int x, int y, int w = width);

/// glGetRenderbufferParameteriv of renderbuffer `name`, the binding put back.
GLint renderbufferParameter(GLuint name, GLenum parameter);

/// Every name an object holds, and how many of them the GL still knows.
struct OwnedNames {
    explicit OwnedNames(const FramebufferObject& object);
    int alive() const;
    int total() const;

    bool colorIsTexture;
    bool depthIsTexture;
    std::vector<GLuint> colors;
    std::vector<GLuint> renderbuffers;
    GLuint depth = 0;
    std::array<GLuint, 2> framebuffers;
};

/// Starts every test with no trouble pending and fails it on any GL error or debug message left
/// at its end.
class LayoutCheckTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    /// Builds `mode` at the test size; only the context's own lines may be printed, nothing go
    /// wrong, and it must be complete and in this context's kind.
    std::unique_ptr<FramebufferObject> build(const std::string& mode);

    const testgl::Program solid = shapeProgram(solidFragmentShader);
};

struct LayoutCase {
    std::string mode;
};

std::ostream& operator<<(std::ostream& out, const LayoutCase& c);

class EveryLayout : public LayoutCheckTest, public testing::WithParamInterface<LayoutCase> {};
class Sampling : public LayoutCheckTest, public testing::WithParamInterface<LayoutCase> {};
class Stencil : public LayoutCheckTest, public testing::WithParamInterface<LayoutCase> {};

} // namespace layouts
