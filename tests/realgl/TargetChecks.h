// The checks of render targets that hold in every kind of context (cube maps, 2D arrays, 3D
// textures, cube-map arrays, mip levels, and G-buffers of mixed formats): written once in
// TargetChecks.cpp, which every program of real-GL tests of those targets compiles, the GLEW-built
// desktop ones (TargetsTest.cpp in the tests' compatibility window, CoreProfileTest.cpp in core
// contexts, RenderTargetTest.cpp in surfaceless compatibility and core ones, each with
// DesktopTargetChecks.cpp) and the libepoxy-built OpenGL ES one (OpenGLESTargetsTest.cpp, ES 3.2
// and emulated ES 3.0). What differs between the kinds of context is the seam below, which each
// program defines once for its context. The class's header comes first, so that the GL is the
// one its build loads.
#pragma once

#include <quorlith/FramebufferObject.h>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace targets {

// ---------------------------------------------------------------------------------------------
// The seam: what the program of each kind of context defines.

/// Puts the context in the state every test starts from and leaves behind.
void resetContext();

/// Every GL error and debug message since the last look, as text; empty when there is none.
std::string glTrouble();

/// The kind of context the program makes, which every object built in it must say it uses.
quorlith::ContextKind contextKind();

/// The type color attachments of normalized formats are read through the class in: GL_FLOAT on
/// desktop GL; GL_UNSIGNED_BYTE in ES, which reads normalized color in no other type.
GLenum colorReadType();

/// The type depth is read through the class in: GL_FLOAT on desktop GL; GL_UNSIGNED_INT in ES,
/// where NV_read_depth reads 24-bit depth in no other type.
GLenum depthReadType();

/// Texel (`x`, `y`) of one image of texture `name` of `target` as the GL holds it: a cube face, a
/// layer of an array, 3D or cube-map-array texture, or a level of a 2D one. RGBA in 0..1, or the
/// depth in [0] where `format` is GL_DEPTH_COMPONENT.
std::array<float, 4> texel(GLenum target, GLuint name, int layer, int level, int x, int y,
                           GLenum format = GL_RGBA);

/// glGetTexLevelParameteriv of an image of texture `name` of `target` (of face `face` of a cube),
/// or nothing where the context has no such query (OpenGL ES before 3.1).
std::optional<GLint> levelParameter(GLenum target, GLuint name, int face, int level,
                                    GLenum parameter);

/// True where this context cannot build `mode` (a cube-map array without the extension), after
/// checking that the build said so in its one line and left nothing behind; false where the
/// context builds it, and the test goes on.
bool refuses(const std::string& mode);

/// The line setRenderLayer(allLayers) prints where the context cannot attach every layer at
/// once, or empty where it can (and a geometry shader can choose the layer with gl_Layer).
std::string everyLayerRefusal();

/// The first line of the tests' shaders: a GLSL version with geometry shaders where the context
/// has them.
const char* glslVersion();

// ---------------------------------------------------------------------------------------------
// What the checks share.

constexpr int size = 32;
constexpr float tolerance = 0.02f;

/// Starts every test from the context's own state and fails it on any GL error or debug message
/// left at its end.
class TargetCheckTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

#define EXPECT_GL_CLEAN(after) EXPECT_EQ(targets::glTrouble(), "") << "after " << (after)

/// The red channel layer `layer` of `layers` is cleared to: distinct, and never 0 (what a fresh
/// image may hold).
float layerValue(int layer, int layers);

/// Builds `mode` at `w` x `h`; nothing may be printed, nothing go wrong, and it must be complete.
std::unique_ptr<FramebufferObject> build(const std::string& mode, int w = size, int h = size);

/// Clears the selected layer and level of the first two color attachments to `red` (and
/// opaque) and its depth to `depth`.
void clearInto(FramebufferObject& object, float red, float depth = 1.0f);

/// Red of every layer of color attachment `index` at `level`, as the GL holds it.
std::vector<float> redOfEveryLayer(const FramebufferObject& object, int index, int level);

/// What a read through the class leaves in memory: `texels` texels of `channels` channels of
/// `type`, every byte a sentinel before the read, so that a read past its end shows.
class Readback {
  public:
    Readback(GLenum type, std::size_t texels, std::size_t channels = 4);
    GLenum type() const { return readType; }
    void* data() { return bytes.data(); }
    /// Channel `channel` of texel `texel` in 0..1 (a float as it is).
    float at(std::size_t texel, std::size_t channel = 0) const;
    /// True while no byte of texel `texel` was written.
    bool untouched(std::size_t texel) const;

  private:
    GLenum readType;
    std::size_t channelCount;
    std::size_t channelSize;
    std::vector<unsigned char> bytes;
};

/// Backup and restore of a target's binding around a look at another texture (core and ES have
/// no glPushAttrib).
class TextureBinding {
  public:
    TextureBinding(GLenum target, GLuint name);
    ~TextureBinding();
    TextureBinding(const TextureBinding&) = delete;
    TextureBinding& operator=(const TextureBinding&) = delete;

  private:
    GLenum target;
    GLint previous = 0;
};

/// Fails the test where a channel of `actual` is farther than `within` from `wanted`.
void expectColor(const std::array<float, 4>& actual, const std::array<float, 4>& wanted,
                 float within, const std::string& where);

/// A fragment shader, after the version line, that writes the uniform `vec4 values[4]` into draw
/// buffers 0 to 3.
extern const char gBufferShader[];

/// Values an 8-bit attachment would clamp, attachments 1..3 would lose if they had attachment 0's
/// format, and the clear would leave if a draw buffer were missing.
extern const std::array<float, 4> gBufferValues[4];

struct LayerCase {
    const char* mode;
    int layers; ///< layers setRenderLayer addresses
    int width = size;
    int height = size; ///< not the width where a swap of the two should show
};

std::ostream& operator<<(std::ostream& out, const LayerCase& c);

class EveryLayer : public TargetCheckTest, public testing::WithParamInterface<LayerCase> {};
class DepthLayers : public TargetCheckTest, public testing::WithParamInterface<LayerCase> {};

/// A build that prints one line: what it says, and what it made where it made anything.
struct BuildLineCase {
    const char* mode;
    int width;
    int height;
    const char* line;
    bool built;
    int layers;
    int levels;
};

std::ostream& operator<<(std::ostream& out, const BuildLineCase& c);

class BuildLine : public TargetCheckTest, public testing::WithParamInterface<BuildLineCase> {};

} // namespace targets
