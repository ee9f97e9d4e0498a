// The mode-string parse of FramebufferObject: which configuration each string produces on a new
// object, and what a second parse on the same object keeps. No GL context is needed; the
// constructor and parseModeString make no OpenGL call.
#include "StdoutCapture.h"
#include <quorlith/FramebufferObject.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Every member the parse may write, and the ones it must leave alone, compared as one value so a
// failing row prints the whole configuration.
struct Config {
    int colorFormatClass;
    GLenum colorFormat;
    GLenum colorInternalFormat;
    GLenum colorType;
    GLenum minFilter;
    GLenum magFilter;
    bool hasColor;
    bool colorIsTexture;
    int colorAttachmentCount;
    bool hasDepth;
    bool depthIsTexture;
    GLenum depthFormat;
    GLenum depthInternalFormat;
    GLenum depthType;
    bool hasStencil;
    bool stencilIsTexture;
    bool needsPassThroughProgram;
    int sampleCount;
    GLenum textureTarget;
    // Never written by a parse.
    GLenum wrapS;
    GLenum wrapT;
    int attachmentWidth;
    int attachmentHeight;
    bool initialized;
    bool passThroughProgramCreated;

    // Builders for the expected values of a row, starting from the constructor's values.
    Config& color(int formatClass, bool texture);
    Config& count(int n) {
        colorAttachmentCount = n;
        return *this;
    }
    Config& depth(GLenum internalFormat, bool texture) {
        hasDepth = true;
        depthIsTexture = texture;
        depthInternalFormat = internalFormat;
        return *this;
    }
    Config& stencil(bool texture) {
        hasStencil = true;
        stencilIsTexture = texture;
        return *this;
    }
    Config& passThrough() {
        needsPassThroughProgram = true;
        return *this;
    }
    Config& samples(int n) {
        sampleCount = n;
        return *this;
    }
    Config& target(GLenum t) {
        textureTarget = t;
        return *this;
    }
};

constexpr bool texture = true;
constexpr bool renderbuffer = false;

// What a color token of each format class writes.
struct ClassValues {
    GLenum format;
    GLenum internalFormat;
    GLenum type;
    GLenum filter;
};
constexpr ClassValues classValues[6] = {
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, GL_LINEAR},
    {GL_RGB, GL_RGB16F_ARB, GL_HALF_FLOAT_ARB, GL_LINEAR},
    {GL_RGB, GL_RGB32F_ARB, GL_FLOAT, GL_NEAREST},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR},
    {GL_RGBA, GL_RGBA16F_ARB, GL_HALF_FLOAT_ARB, GL_LINEAR},
    {GL_RGBA, GL_RGBA32F_ARB, GL_FLOAT, GL_NEAREST},
};

Config& Config::color(int formatClass, bool isTexture) {
    const ClassValues& values = classValues[formatClass];
    colorFormatClass = formatClass;
    colorFormat = values.format;
    colorInternalFormat = values.internalFormat;
    colorType = values.type;
    minFilter = values.filter;
    magFilter = values.filter;
    hasColor = true;
    colorIsTexture = isTexture;
    return *this;
}

Config constructed() {
    return {3,
            GL_RGBA,
            GL_RGBA,
            GL_UNSIGNED_BYTE,
            GL_LINEAR,
            GL_LINEAR,
            false,
            false,
            1,
            false,
            false,
            GL_DEPTH_COMPONENT,
            GL_DEPTH_COMPONENT24,
            GL_UNSIGNED_BYTE,
            false,
            false,
            false,
            0,
            GL_TEXTURE_RECTANGLE_ARB,
            GL_CLAMP_TO_EDGE,
            GL_CLAMP_TO_EDGE,
            512,
            512,
            false,
            false};
}

Config configOf(const FramebufferObject& fbo) {
    return {fbo.colorFormatClass,
            fbo.colorFormat,
            fbo.colorInternalFormat,
            fbo.colorType,
            fbo.minFilter,
            fbo.magFilter,
            fbo.hasColor,
            fbo.colorIsTexture,
            fbo.colorAttachmentCount,
            fbo.hasDepth,
            fbo.depthIsTexture,
            fbo.depthFormat,
            fbo.depthInternalFormat,
            fbo.depthType,
            fbo.hasStencil,
            fbo.stencilIsTexture,
            fbo.needsPassThroughProgram,
            fbo.sampleCount,
            fbo.textureTarget,
            fbo.wrapS,
            fbo.wrapT,
            fbo.attachmentWidth,
            fbo.attachmentHeight,
            fbo.initialized,
            fbo.passThroughProgramCreated};
}

auto fields(const Config& c) {
    return std::make_tuple(
        c.colorFormatClass, c.colorFormat, c.colorInternalFormat, c.colorType, c.minFilter,
        c.magFilter, c.hasColor, c.colorIsTexture, c.colorAttachmentCount, c.hasDepth,
        c.depthIsTexture, c.depthFormat, c.depthInternalFormat, c.depthType, c.hasStencil,
        c.stencilIsTexture, c.needsPassThroughProgram, c.sampleCount, c.textureTarget, c.wrapS,
        c.wrapT, c.attachmentWidth, c.attachmentHeight, c.initialized, c.passThroughProgramCreated);
}

bool operator==(const Config& a, const Config& b) {
    return fields(a) == fields(b);
}

std::ostream& operator<<(std::ostream& out, const Config& c) {
    return out << std::hex << "{class " << c.colorFormatClass << ", color 0x" << c.colorFormat
               << "/0x" << c.colorInternalFormat << "/0x" << c.colorType << ", filters 0x"
               << c.minFilter << "/0x" << c.magFilter << ", hasColor " << c.hasColor
               << ", colorIsTexture " << c.colorIsTexture << ", count " << std::dec
               << c.colorAttachmentCount << std::hex << ", hasDepth " << c.hasDepth
               << ", depthIsTexture " << c.depthIsTexture << ", depth 0x" << c.depthFormat << "/0x"
               << c.depthInternalFormat << "/0x" << c.depthType << ", hasStencil " << c.hasStencil
               << ", stencilIsTexture " << c.stencilIsTexture << ", needsPassThroughProgram "
               << c.needsPassThroughProgram << ", samples " << std::dec << c.sampleCount << std::hex
               << ", target 0x" << c.textureTarget << ", wrap 0x" << c.wrapS << "/0x" << c.wrapT
               << ", size " << std::dec << c.attachmentWidth << "x" << c.attachmentHeight
               << ", initialized " << c.initialized << ", programCreated "
               << c.passThroughProgramCreated << "}";
}

std::string shown(const char* modeString) {
    if (modeString == nullptr) {
        return "(null)";
    }
    std::string text = "\"";
    for (const char* c = modeString; *c != '\0'; ++c) {
        text += *c == '\t' ? std::string("\\t") : std::string(1, *c);
    }
    return text + "\"";
}

// ---------------------------------------------------------------------------------------------
// A new object per string.

struct ParseCase {
    const char* modeString;
    Config expected;
};

std::ostream& operator<<(std::ostream& out, const ParseCase& c) {
    return out << shown(c.modeString);
}

class NewObjectParse : public testing::TestWithParam<ParseCase> {};

TEST_P(NewObjectParse, GivesTheConfiguration) {
    const FramebufferObject fbo(GetParam().modeString);
    EXPECT_EQ(configOf(fbo), GetParam().expected);
}

// The ten strings the viewer cycles through, and the one a second initialize rebuilds with.
INSTANTIATE_TEST_SUITE_P(
    SystemModeStrings, NewObjectParse,
    testing::Values(
        ParseCase{"rgb=8t depth=32t",
                  constructed().color(0, texture).depth(GL_DEPTH_COMPONENT32, texture)},
        ParseCase{"rgba=8t depth=24t",
                  constructed().color(3, texture).depth(GL_DEPTH_COMPONENT24, texture)},
        ParseCase{
            "rgba=16t depth=24t",
            constructed().color(4, texture).depth(GL_DEPTH_COMPONENT24, texture).passThrough()},
        ParseCase{
            "rgba=32t depth=24t",
            constructed().color(5, texture).depth(GL_DEPTH_COMPONENT24, texture).passThrough()},
        ParseCase{"rgba=8t", constructed().color(3, texture)},
        ParseCase{"rgba=16t", constructed().color(4, texture).passThrough()},
        ParseCase{"rgba=32t", constructed().color(5, texture).passThrough()},
        ParseCase{"rgba=4x8t depth=24t stencil=t", constructed()
                                                       .color(3, texture)
                                                       .count(4)
                                                       .depth(GL_DEPTH_COMPONENT24, texture)
                                                       .stencil(texture)},
        ParseCase{"rgba=4x16t depth=24t stencil=t", constructed()
                                                        .color(4, texture)
                                                        .count(4)
                                                        .depth(GL_DEPTH_COMPONENT24, texture)
                                                        .stencil(texture)
                                                        .passThrough()},
        ParseCase{"rgba=4x32t depth=24t stencil=t", constructed()
                                                        .color(5, texture)
                                                        .count(4)
                                                        .depth(GL_DEPTH_COMPONENT24, texture)
                                                        .stencil(texture)
                                                        .passThrough()},
        ParseCase{
            "rgb=16t depth=24t",
            constructed().color(1, texture).depth(GL_DEPTH_COMPONENT24, texture).passThrough()}));

// Separators, keys and values that the grammar treats in a way easy to get wrong.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, NewObjectParse,
    testing::Values(
        // A tab is part of the token: one rgba token whose value runs to the end.
        ParseCase{"rgba=8t\tdepth=24t", constructed().color(3, texture)},
        ParseCase{"rgba=8t\tdepth=16t", constructed().color(4, texture).passThrough()},
        ParseCase{"   rgba=8t     depth=24t   ",
                  constructed().color(3, texture).depth(GL_DEPTH_COMPONENT24, texture)},
        // Without a value nothing asks for a texture, although "depth" and "stencil" hold a t.
        ParseCase{"rgba", constructed().color(3, renderbuffer)},
        ParseCase{"rgba=", constructed().color(3, renderbuffer)},
        ParseCase{"rgb", constructed().color(0, renderbuffer)},
        ParseCase{"depth", constructed().depth(GL_DEPTH_COMPONENT24, renderbuffer)},
        ParseCase{"stencil", constructed().stencil(renderbuffer)},
        ParseCase{"stencil=t", constructed().stencil(texture)},
        // Keys match exactly, in lower case.
        ParseCase{"RGBA=8t", constructed()}, ParseCase{"rgba8=8t", constructed()},
        ParseCase{"rg=8t Depth=24t", constructed()},
        ParseCase{"rgba=8t unknown=16x depth=16t",
                  constructed().color(3, texture).depth(GL_DEPTH_COMPONENT16, texture)},
        // The value is searched for substrings, so a count can also read as a precision.
        ParseCase{"rgba=16x8t", constructed().color(4, texture).count(16).passThrough()},
        ParseCase{"rgba=32x8t", constructed().color(5, texture).count(2).passThrough()},
        ParseCase{"rgba=4x16t", constructed().color(4, texture).count(4).passThrough()},
        ParseCase{"rgba=12x16t", constructed().color(4, texture).count(12).passThrough()},
        ParseCase{"rgba=10x32t", constructed().color(5, texture).count(10).passThrough()},
        ParseCase{"rgb=3x32", constructed().color(2, renderbuffer).count(3).passThrough()},
        ParseCase{"rgba=16t32", constructed().color(5, texture).passThrough()},
        ParseCase{"rgba=32t16", constructed().color(5, texture).passThrough()},
        ParseCase{"rgba=1x8t", constructed().color(3, texture)},
        ParseCase{"rgba=20x8t", constructed().color(3, texture)},
        ParseCase{"rgba=22x8t", constructed().color(3, texture).count(2)},
        ParseCase{"rgba=8t=16", constructed().color(4, texture).passThrough()},
        // Depth precision: the last of the 16, 24, 32 tests that matches decides.
        ParseCase{"depth=32t16", constructed().depth(GL_DEPTH_COMPONENT32, texture)},
        ParseCase{"depth=16t24", constructed().depth(GL_DEPTH_COMPONENT24, texture)},
        ParseCase{"depth=24t32", constructed().depth(GL_DEPTH_COMPONENT32, texture)},
        ParseCase{"depth=16", constructed().depth(GL_DEPTH_COMPONENT16, renderbuffer)},
        ParseCase{"depth=t", constructed().depth(GL_DEPTH_COMPONENT24, texture)},
        ParseCase{"depth=8t", constructed().depth(GL_DEPTH_COMPONENT24, texture)},
        // Later tokens overwrite earlier ones, except that the pass-through flag stays set and
        // a token without a count keeps the count.
        ParseCase{"rgba=16t rgb=8t", constructed().color(0, texture).passThrough()},
        ParseCase{"rgba=4x8t rgba=8t", constructed().color(3, texture).count(4)},
        ParseCase{"depth=16t depth=32", constructed().depth(GL_DEPTH_COMPONENT32, renderbuffer)},
        // Nothing to read.
        ParseCase{nullptr, constructed()}, ParseCase{"", constructed()},
        ParseCase{"    ", constructed()}));

// The "samples" key: leading decimal digits, fewer than two samples meaning none, counts too large
// for the member clamped, and no other member touched.
constexpr int clampedSamples = FramebufferObject::maxParsedSampleCount;
INSTANTIATE_TEST_SUITE_P(
    Samples, NewObjectParse,
    testing::Values(
        ParseCase{"samples=4", constructed().samples(4)},
        ParseCase{"rgba=8t depth=24t samples=4",
                  constructed().color(3, texture).depth(GL_DEPTH_COMPONENT24, texture).samples(4)},
        ParseCase{"samples=4 rgba=4x16t depth=24t stencil=t",
                  constructed()
                      .color(4, texture)
                      .count(4)
                      .depth(GL_DEPTH_COMPONENT24, texture)
                      .stencil(texture)
                      .passThrough()
                      .samples(4)},
        // Digits that other keys would read as a precision or a count mean nothing here.
        ParseCase{"samples=16", constructed().samples(16)},
        ParseCase{"samples=32x", constructed().samples(32)},
        ParseCase{"samples=2", constructed().samples(2)},
        ParseCase{"samples=008", constructed().samples(8)},
        ParseCase{"samples=4t", constructed().samples(4)},
        // Fewer than two samples, or no leading digit, is no multisampling.
        ParseCase{"samples=1", constructed()}, ParseCase{"samples=0", constructed()},
        ParseCase{"samples=", constructed()}, ParseCase{"samples", constructed()},
        ParseCase{"samples=x4", constructed()}, ParseCase{"samples=-4", constructed()},
        ParseCase{"samples=+4", constructed()}, ParseCase{"samples=0x10", constructed()},
        // Keys match exactly.
        ParseCase{"Samples=4", constructed()}, ParseCase{"sample=4", constructed()},
        ParseCase{"samples4", constructed()},
        // Large counts: the largest the member holds, one past it, and far past it.
        ParseCase{"samples=2147483647", constructed().samples(clampedSamples)},
        ParseCase{"samples=2147483648", constructed().samples(clampedSamples)},
        ParseCase{"samples=99999999999999999999999999999999",
                  constructed().samples(clampedSamples)},
        ParseCase{"samples=214748364", constructed().samples(214748364)},
        // The latest token decides, down to none.
        ParseCase{"samples=8 samples=2", constructed().samples(2)},
        ParseCase{"samples=8 samples=1", constructed()},
        ParseCase{"samples=8 samples", constructed()}));

// The "target" key: "rect" or "2d", whole values only; anything else is skipped like an
// unknown key, and no other member is touched.
INSTANTIATE_TEST_SUITE_P(
    Target, NewObjectParse,
    testing::Values(ParseCase{"target=2d", constructed().target(GL_TEXTURE_2D)},
                    ParseCase{"target=rect", constructed()},
                    ParseCase{"rgba=32t depth=24t target=2d",
                              constructed()
                                  .color(5, texture)
                                  .depth(GL_DEPTH_COMPONENT24, texture)
                                  .passThrough()
                                  .target(GL_TEXTURE_2D)},
                    ParseCase{"target=2d rgba=4x8t depth=24t stencil=t samples=4",
                              constructed()
                                  .color(3, texture)
                                  .count(4)
                                  .depth(GL_DEPTH_COMPONENT24, texture)
                                  .stencil(texture)
                                  .samples(4)
                                  .target(GL_TEXTURE_2D)},
                    // The latest token decides.
                    ParseCase{"target=2d target=rect", constructed()},
                    ParseCase{"target=rect target=2d", constructed().target(GL_TEXTURE_2D)},
                    // Unknown values, and values that only contain a known one, are skipped.
                    ParseCase{"target=cube", constructed().target(GL_TEXTURE_CUBE_MAP)},
                    ParseCase{"target=2darray", constructed().target(GL_TEXTURE_2D_ARRAY)},
                    ParseCase{"target=3d", constructed().target(GL_TEXTURE_3D)},
                    ParseCase{"target=cubearray", constructed().target(GL_TEXTURE_CUBE_MAP_ARRAY)},
                    ParseCase{"target=2D", constructed()}, ParseCase{"target=4d", constructed()},
                    ParseCase{"target=cubes", constructed()}, ParseCase{"target=3D", constructed()},
                    ParseCase{"target=2d ", constructed().target(GL_TEXTURE_2D)},
                    ParseCase{"target=2dt", constructed()},
                    ParseCase{"target=rectangle", constructed()},
                    ParseCase{"target=", constructed()}, ParseCase{"target", constructed()},
                    ParseCase{"target=2d=", constructed()},
                    // Keys match exactly.
                    ParseCase{"Target=2d", constructed()}, ParseCase{"target2d", constructed()}));

// ---------------------------------------------------------------------------------------------
// A second parse on the same object starts from what the first one left.

struct ReparseCase {
    const char* first;
    const char* second;
    // Expected after the second parse, written as changes to the configuration the first left.
    Config (*expected)(Config afterFirst);
};

std::ostream& operator<<(std::ostream& out, const ReparseCase& c) {
    return out << shown(c.first) << " then " << shown(c.second);
}

class Reparse : public testing::TestWithParam<ReparseCase> {};

TEST_P(Reparse, KeepsWhatTheNewStringDoesNotName) {
    FramebufferObject fbo(GetParam().first);
    const Config afterFirst = configOf(fbo);
    fbo.parseModeString(GetParam().second);
    EXPECT_EQ(configOf(fbo), GetParam().expected(afterFirst));
}

INSTANTIATE_TEST_SUITE_P(
    CarryOver, Reparse,
    testing::Values(
        // The count stays 4; depth and stencil are gone but keep their texture flags.
        ReparseCase{"rgba=4x8t depth=24t stencil=t", "rgba=8t",
                    [](Config c) {
                        c.hasDepth = false;
                        c.hasStencil = false;
                        return c;
                    }},
        // The color members, GL_NEAREST included, stay; only the presence flag goes.
        ReparseCase{"rgba=32t depth=24t", "depth=24t",
                    [](Config c) {
                        c.hasColor = false;
                        c.needsPassThroughProgram = false;
                        return c;
                    }},
        // Each parse starts with the pass-through flag cleared; the count is kept.
        ReparseCase{"rgba=4x16t", "rgb=8t",
                    [](Config c) {
                        c.color(0, texture);
                        c.needsPassThroughProgram = false;
                        return c;
                    }},
        // A new depth token rewrites every depth member; color is not asked for any more.
        ReparseCase{"rgba=4x8t depth=16", "depth=32t",
                    [](Config c) {
                        c.hasColor = false;
                        return c.depth(GL_DEPTH_COMPONENT32, texture);
                    }},
        // "1x" is no count: 16 stays.
        ReparseCase{"rgba=16x8t", "rgba=1x8t",
                    [](Config c) {
                        c.color(3, texture);
                        c.needsPassThroughProgram = false;
                        return c;
                    }},
        // Every parse starts the texture target at rectangle, like the sample count.
        ReparseCase{"rgba=8t target=2d samples=4", "depth=24t",
                    [](Config c) {
                        c.hasColor = false;
                        c.sampleCount = 0;
                        c.textureTarget = GL_TEXTURE_RECTANGLE_ARB;
                        return c.depth(GL_DEPTH_COMPONENT24, texture);
                    }},
        ReparseCase{"rgba=8t target=2d", "   ",
                    [](Config c) {
                        c.hasColor = false;
                        c.textureTarget = GL_TEXTURE_RECTANGLE_ARB;
                        return c;
                    }},
        ReparseCase{"rgba=8t target=2d", "", [](Config c) { return c; }},
        // Null and empty strings change nothing, the four flags included.
        ReparseCase{"rgba=4x16t depth=16t stencil=t", nullptr, [](Config c) { return c; }},
        ReparseCase{"rgba=4x16t depth=16t stencil=t", "", [](Config c) { return c; }},
        // Spaces alone clear the four flags and nothing else.
        ReparseCase{"rgba=4x16t depth=16t stencil=t", "   ", [](Config c) {
                        c.hasColor = false;
                        c.hasDepth = false;
                        c.hasStencil = false;
                        c.needsPassThroughProgram = false;
                        return c;
                    }}));

// The sample count is reset by every parse that reads anything, like the presence flags.
INSTANTIATE_TEST_SUITE_P(
    SamplesCarryOver, Reparse,
    testing::Values(ReparseCase{"rgba=8t depth=24t samples=4", "rgba=8t depth=24t",
                                [](Config c) { return c.samples(0); }},
                    ReparseCase{"rgba=8t samples=4", "samples=8",
                                [](Config c) {
                                    c.hasColor = false;
                                    return c.samples(8);
                                }},
                    ReparseCase{"rgba=8t samples=4", "   ",
                                [](Config c) {
                                    c.hasColor = false;
                                    return c.samples(0);
                                }},
                    ReparseCase{"rgba=8t samples=4", nullptr, [](Config c) { return c; }},
                    ReparseCase{"rgba=8t samples=4", "", [](Config c) { return c; }}));

// The first parse of every carry-over case must itself have asked for something, or "keeps" and
// "clears" above would be comparing defaults with defaults.
TEST(ReparseCases, FirstStringsAskForColor) {
    for (const char* first : {"rgba=4x8t depth=24t stencil=t", "rgba=32t depth=24t", "rgba=4x16t",
                              "rgba=4x8t depth=16", "rgba=16x8t", "rgba=4x16t depth=16t stencil=t",
                              "rgba=8t depth=24t samples=4", "rgba=8t samples=4"}) {
        const FramebufferObject fbo(first);
        EXPECT_TRUE(fbo.hasColor) << first;
    }
    for (const char* first : {"rgba=8t depth=24t samples=4", "rgba=8t samples=4"}) {
        EXPECT_EQ(FramebufferObject(first).sampleCount, 4) << first;
    }
}

TEST(Constructor, SetsTheDefaultsBeforeParsing) {
    const FramebufferObject fbo(nullptr);
    const Config c = configOf(fbo);
    EXPECT_EQ(c.colorFormatClass, 3);
    EXPECT_FALSE(c.initialized);
    EXPECT_EQ(c.textureTarget, static_cast<GLenum>(GL_TEXTURE_RECTANGLE_ARB));
    EXPECT_FALSE(c.hasColor || c.colorIsTexture || c.hasDepth || c.depthIsTexture || c.hasStencil ||
                 c.stencilIsTexture || c.needsPassThroughProgram || c.passThroughProgramCreated);
    EXPECT_EQ(c.colorFormat, static_cast<GLenum>(GL_RGBA));
    EXPECT_EQ(c.colorInternalFormat, static_cast<GLenum>(GL_RGBA));
    EXPECT_EQ(c.depthFormat, static_cast<GLenum>(GL_DEPTH_COMPONENT));
    EXPECT_EQ(c.depthInternalFormat, static_cast<GLenum>(GL_DEPTH_COMPONENT24));
    EXPECT_EQ(c.colorType, static_cast<GLenum>(GL_UNSIGNED_BYTE));
    EXPECT_EQ(c.depthType, static_cast<GLenum>(GL_UNSIGNED_BYTE));
    EXPECT_EQ(c.wrapS, static_cast<GLenum>(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(c.wrapT, static_cast<GLenum>(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(c.minFilter, static_cast<GLenum>(GL_LINEAR));
    EXPECT_EQ(c.magFilter, static_cast<GLenum>(GL_LINEAR));
    EXPECT_EQ(c.attachmentWidth, 512);
    EXPECT_EQ(c.attachmentHeight, 512);
    EXPECT_EQ(c.colorAttachmentCount, 1);
    EXPECT_EQ(fbo.width(), 512u);
    EXPECT_EQ(fbo.height(), 512u);
}

TEST(Parse, LeavesTheCallersStringAsItWas) {
    char modeString[] = "rgba=4x8t depth=24t stencil=t";
    FramebufferObject fbo(modeString);
    fbo.parseModeString(modeString);
    EXPECT_STREQ(modeString, "rgba=4x8t depth=24t stencil=t");
    EXPECT_EQ(fbo.colorAttachmentCount, 4);
}

// Layers and levels: whole decimal numbers from 1, "levels=all", the later token winning, and
// every parse starting both at 1 (so a string of today's keys keeps its one layer and level).
struct CountCase {
    const char* modeString;
    std::int32_t layers;
    std::int32_t levels;
};

std::ostream& operator<<(std::ostream& out, const CountCase& c) {
    return out << '"' << c.modeString << '"';
}

class LayersAndLevels : public testing::TestWithParam<CountCase> {};

TEST_P(LayersAndLevels, AreReadAsWholeNumbers) {
    const CountCase& c = GetParam();
    FramebufferObject fbo("target=2darray layers=9 levels=5");
    fbo.parseModeString(c.modeString);
    EXPECT_EQ(fbo.layerCount, c.layers);
    EXPECT_EQ(fbo.levelCount, c.levels);
}

constexpr std::int32_t all = FramebufferObject::allLevels;

INSTANTIATE_TEST_SUITE_P(
    Values, LayersAndLevels,
    testing::Values(
        CountCase{"rgba=8t", 1, 1}, CountCase{"layers=6", 6, 1}, CountCase{"levels=7", 1, 7},
        CountCase{"levels=all", 1, all}, CountCase{"layers=3 levels=2 layers=4", 4, 2},
        CountCase{"levels=all levels=3", 1, 3}, CountCase{"levels=3 levels=all", 1, all},
        CountCase{"layers=007", 7, 1}, CountCase{"layers=99999999999999", 0x7FFFFFFF, 1},
        // Skipped: 0, a sign, other characters, no value, another case.
        CountCase{"layers=0", 1, 1}, CountCase{"levels=0", 1, 1}, CountCase{"layers=-2", 1, 1},
        CountCase{"layers=+2", 1, 1}, CountCase{"layers=2x", 1, 1}, CountCase{"layers= 2", 1, 1},
        CountCase{"levels=All", 1, 1}, CountCase{"levels=", 1, 1}, CountCase{"levels", 1, 1},
        CountCase{"Levels=3", 1, 1}, CountCase{"levels=3.5", 1, 1}));

// This binary never builds an object, so no status check has run: the shared status is still 0
// and names no status.
TEST(Status, BeforeAnyCheckIsUnidentified) {
    EXPECT_EQ(FramebufferObject::lastFramebufferStatus, 0u);
    quorlith::StdoutCapture capture;
    FramebufferObject::printFramebufferStatus();
    EXPECT_EQ(capture.finish(), "FramebufferObject ERROR: unidentified error!\n");
}

} // namespace
