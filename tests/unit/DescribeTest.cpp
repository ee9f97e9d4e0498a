// describe(): the canonical mode string of a configuration. Each row gives a string as a user
// might write it and the canonical string of what the parse made of it; a new object built from
// the canonical string must have the same layout, and the canonical string must describe itself.
#include <quorlith/FramebufferObject.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

// The layout a build of the members makes: what attachments exist, their kinds, formats and
// count, and the samples. A stencil is made only beside depth, in the depth object itself (of its
// kind, packed with 24-bit depth).
auto builtLayoutOf(const FramebufferObject& fbo) {
    const bool stencil = fbo.hasDepth && fbo.hasStencil;
    const GLenum depthFormat = stencil ? GLenum{GL_DEPTH_COMPONENT24} : fbo.depthInternalFormat;
    return std::make_tuple(
        fbo.hasColor, fbo.hasColor ? fbo.colorFormatClass : -1, fbo.hasColor && fbo.colorIsTexture,
        fbo.hasColor ? fbo.colorAttachmentCount : 0, fbo.hasDepth, fbo.hasDepth ? depthFormat : 0u,
        fbo.hasDepth && fbo.depthIsTexture, stencil, stencil && fbo.depthIsTexture, fbo.sampleCount,
        fbo.textureTarget, fbo.layerCount, fbo.levelCount);
}

struct DescribeCase {
    const char* modeString;
    const char* canonical;
};

class Describe : public testing::TestWithParam<DescribeCase> {};

TEST_P(Describe, GivesTheCanonicalStringOfTheSameLayout) {
    const FramebufferObject written(GetParam().modeString);
    const std::string canonical = written.describe();
    EXPECT_EQ(canonical, GetParam().canonical);

    const FramebufferObject rebuilt(canonical.c_str());
    EXPECT_EQ(builtLayoutOf(rebuilt), builtLayoutOf(written)) << canonical;
    EXPECT_EQ(rebuilt.describe(), canonical);
}

INSTANTIATE_TEST_SUITE_P(
    Strings, Describe,
    testing::Values(
        // The viewer's own strings are canonical already.
        DescribeCase{"rgb=8t depth=32t", "rgb=8t depth=32t"},
        DescribeCase{"rgba=16t depth=24t", "rgba=16t depth=24t"},
        DescribeCase{"rgba=4x32t depth=24t stencil=t", "rgba=4x32t depth=24t stencil=t"},
        DescribeCase{"rgba=8t depth=24t samples=4", "rgba=8t depth=24t samples=4"},
        // A "16" anywhere sets half float, a "32" full float, whatever else the value says.
        DescribeCase{"rgba=16x8t", "rgba=16x16t"}, DescribeCase{"rgba=32x8t", "rgba=2x32t"},
        DescribeCase{"rgba=16t32", "rgba=32t"}, DescribeCase{"rgba=8t=16", "rgba=16t"},
        // Counts: "17x" is read as "7x", "1x" and "20x" as no count at all.
        DescribeCase{"rgba=17x8t", "rgba=7x8t"}, DescribeCase{"rgba=1x8t", "rgba=8t"},
        DescribeCase{"rgba=20x8t", "rgba=8t"}, DescribeCase{"rgb=12x16", "rgb=12x16"},
        DescribeCase{"rgba=16x32t", "rgba=16x32t"},
        // Sixteen 8-bit attachments need a second token: "16x" alone asks for half float.
        DescribeCase{"rgba=16x8t rgba=8t", "rgba=16x16t rgba=8t"},
        DescribeCase{"rgb=16x8 rgb=8", "rgb=16x16 rgb=8"},
        // Skipped keys, and a tab or a comma that do not end a token.
        DescribeCase{"detph=24t rgba=8t", "rgba=8t"}, DescribeCase{"RGBA=8t", ""},
        DescribeCase{"rgba=8t,depth=24t", "rgba=8t"},
        DescribeCase{"rgba=8t\tdepth=16t", "rgba=16t"},
        // Values without a precision, keys without a value.
        DescribeCase{"depth=t", "depth=24t"}, DescribeCase{"depth=8", "depth=24"},
        DescribeCase{"rgba", "rgba=8"},
        // A stencil is what the build makes of it: packed into the depth object, which is then
        // 24 bits and of its own kind whatever the stencil's value says; without depth, none.
        DescribeCase{"stencil", ""}, DescribeCase{"rgba=8t stencil=t", "rgba=8t"},
        DescribeCase{"depth=32t16 stencil=t", "depth=24t stencil=t"},
        DescribeCase{"depth=16t stencil=t", "depth=24t stencil=t"},
        DescribeCase{"depth=32 stencil", "depth=24 stencil"},
        DescribeCase{"depth=24 stencil=t", "depth=24 stencil"},
        DescribeCase{"depth=24t stencil", "depth=24t stencil=t"},
        // Later tokens win; the order is always color, depth, stencil, samples, target.
        DescribeCase{"samples=8 stencil=t depth=16 rgb=32t", "rgb=32t depth=24 stencil samples=8"},
        DescribeCase{"samples=8 depth=16t rgb=32t", "rgb=32t depth=16t samples=8"},
        DescribeCase{"rgba=4x8t rgba=16t", "rgba=4x16t"},
        DescribeCase{"samples=1 rgba=8", "rgba=8"}, DescribeCase{"samples=008", "samples=8"},
        // The target key: 2D is said last, rectangle (the default) and unknown values not at all.
        DescribeCase{"target=2d rgba=8t depth=24t samples=4",
                     "rgba=8t depth=24t samples=4 target=2d"},
        DescribeCase{"rgba=8t target=rect", "rgba=8t"},
        DescribeCase{"rgba=8t target=2d target=rect", "rgba=8t"},
        DescribeCase{"rgba=8t target=2D", "rgba=8t"}, DescribeCase{"target=2d", "target=2d"},
        // Cube maps, arrays, 3D textures and mip levels, layers and levels after the target.
        DescribeCase{"levels=all depth=24t target=cube rgba=8t",
                     "rgba=8t depth=24t target=cube levels=all"},
        DescribeCase{"layers=4 target=2darray rgba=8t layers=6", "rgba=8t target=2darray layers=6"},
        DescribeCase{"rgba=8t target=3d layers=08 levels=3", "rgba=8t target=3d layers=8 levels=3"},
        DescribeCase{"rgba=8t target=cubearray layers=2", "rgba=8t target=cubearray layers=2"},
        DescribeCase{"rgba=8t levels=0 layers=-1", "rgba=8t"}, DescribeCase{"", ""}));

// What initialize leaves in the members is described too: a packed depth-stencil object is 24
// bits, a lowered count is the count built.
TEST(DescribeTest, ReadsWhatABuildLeftInTheMembers) {
    FramebufferObject fbo("rgba=8t depth=24t stencil=t samples=8");
    fbo.depthInternalFormat = GL_DEPTH_STENCIL_EXT;
    fbo.colorAttachmentCount = 3;
    fbo.sampleCount = 4;
    EXPECT_EQ(fbo.describe(), "rgba=3x8t depth=24t stencil=t samples=4");
}

} // namespace
