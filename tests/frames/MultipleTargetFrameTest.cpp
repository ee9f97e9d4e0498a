// The multiple-render-target frame on Mesa: what the scene pass and the stencil pass leave in
// the four color attachments, the depth and the stencil, how the window shows five of them,
// the GLSL program's single build and the GL state the frame hands back.
#include "FrameFixture.h"

#include "StdoutCapture.h"
#include "Viewer.h"

#include <cmath>
#include <string>
#include <vector>

namespace framestest {
namespace {

constexpr const char* startMode = "rgba=4x8t depth=24t stencil=t";
constexpr const char* multipleTargetModes[] = {startMode, "rgba=4x16t depth=24t stencil=t",
                                               "rgba=4x32t depth=24t stencil=t"};

// Cells of the window, as fractions; the column edges are the frame's 0.333 and 0.666.
struct Cell {
    const char* name;
    float x0, y0, x1, y1;
};
constexpr Cell color0Cell{"color 0", 0.0f, 0.5f, 0.333f, 1.0f};
constexpr Cell color1Cell{"color 1", 0.0f, 0.0f, 0.333f, 0.5f};
constexpr Cell color2Cell{"color 2", 0.333f, 0.5f, 0.666f, 1.0f};
constexpr Cell color3Cell{"color 3", 0.333f, 0.0f, 0.666f, 0.5f};
constexpr Cell depthCell{"depth", 0.666f, 0.5f, 1.0f, 1.0f};
constexpr Cell emptyCell{"empty", 0.666f, 0.0f, 1.0f, 0.5f};

Region cellRegion(const Picture& picture, const Cell& cell, float inset = 0.0f) {
    return fractionRegion(picture.width, picture.height, cell.x0, cell.y0, cell.x1, cell.y1, inset);
}

// The top corners of a cell, each a tenth of it; the captions sit along the bottom edges.
std::vector<Region> topCorners(const Picture& picture, const Cell& cell) {
    const Region whole = cellRegion(picture, cell);
    const int w = whole.width / 10;
    const int h = whole.height / 10;
    const int top = whole.y + whole.height - 2 - h;
    return {{whole.x + 2, top, w, h}, {whole.x + whole.width - 2 - w, top, w, h}};
}

bool isPlaneRed(const testgl::Rgba& p) {
    return isNearColor(p, 1.0f, 0.0f, 0.0f, oneStep);
}
bool isPlaneBlue(const testgl::Rgba& p) {
    return isNearColor(p, 0.0f, 0.0f, 1.0f, oneStep);
}

bool isClearedBackground(const testgl::Rgba& p) {
    return isBlack(p) && std::fabs(p[3] - 1.0f) <= oneStep;
}

Picture drawAndReadWindow() {
    drawMultipleTargetFrame();
    return readWindow();
}

// ---------------------------------------------------------------------------------------------
// Attachments, in each of the viewer's multiple-render-target modes.

struct Attachments {
    Picture color[4];
    Plane depth;
    Plane stencil;

    bool isTeapot(int x, int y) const { return depth.at(x, y) < 1.0f; }
};

Attachments drawAndReadAttachments() {
    drawMultipleTargetFrame();
    Attachments read;
    for (int index = 0; index < 4; ++index) {
        read.color[index] = readColorAttachment(index);
    }
    read.depth = readDepthAttachment();
    read.stencil = readStencilAttachment();
    return read;
}

// Pixels where a check fails, split by teapot and background, with the first failure's place.
struct CheckCount {
    int teapot = 0;
    int failures = 0;
    int firstX = -1;
    int firstY = -1;
};

template <typename Check> CheckCount checkEveryPixel(const Attachments& read, Check check) {
    CheckCount count;
    for (int y = 0; y < read.depth.height; ++y) {
        for (int x = 0; x < read.depth.width; ++x) {
            const bool teapot = read.isTeapot(x, y);
            count.teapot += teapot ? 1 : 0;
            if (!check(x, y, teapot)) {
                if (count.failures++ == 0) {
                    count.firstX = x;
                    count.firstY = y;
                }
            }
        }
    }
    return count;
}

testing::AssertionResult everyPixelPasses(const CheckCount& count) {
    if (count.failures == 0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << count.failures << " pixels fail, first at ("
                                       << count.firstX << ", " << count.firstY << ")";
}

class MultipleTargetAttachmentTest : public FrameTestWithParam<const char*> {
  protected:
    void SetUp() override {
        prepare(GetParam(), true);
        read = drawAndReadAttachments();
        ASSERT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    Attachments read;
};

TEST_P(MultipleTargetAttachmentTest, DepthMarksTheTeapotAndStencilIsOneExactlyThere) {
    const CheckCount count = checkEveryPixel(read, [&](int x, int y, bool teapot) {
        const float depth = read.depth.at(x, y);
        return read.stencil.at(x, y) == (teapot ? 1.0f : 0.0f) && depth > 0.0f;
    });
    EXPECT_TRUE(everyPixelPasses(count));
    const int all = read.depth.width * read.depth.height;
    EXPECT_GT(count.teapot, all / 20);
    EXPECT_LT(count.teapot, all / 2);
}

TEST_P(MultipleTargetAttachmentTest, ColorZeroIsTheLitTeapotOnOpaqueBlack) {
    const Picture& color = read.color[0];
    EXPECT_TRUE(everyPixelPasses(checkEveryPixel(read, [&](int x, int y, bool teapot) {
        return teapot ? !isBlack(color.at(x, y)) : isClearedBackground(color.at(x, y));
    })));
    EXPECT_TRUE(isLit(color, fractionRegion(color.width, color.height, 0.4f, 0.4f, 0.6f, 0.6f)));
}

TEST_P(MultipleTargetAttachmentTest, ColorOneIsTheTeapotsTextureCoordinates) {
    const Picture& color = read.color[1];
    float lowestS = 1.0f;
    float highestS = 0.0f;
    EXPECT_TRUE(everyPixelPasses(checkEveryPixel(read, [&](int x, int y, bool teapot) {
        const testgl::Rgba& p = color.at(x, y);
        if (!teapot) {
            return isClearedBackground(p);
        }
        lowestS = std::min(lowestS, p[0]);
        highestS = std::max(highestS, p[0]);
        const auto inUnitRange = [](float v) { return v >= -oneStep && v <= 1.0f + oneStep; };
        return inUnitRange(p[0]) && inUnitRange(p[1]) && std::fabs(p[2]) <= oneStep;
    })));
    // Coordinates vary over the surface; a constant would be some other value copied out.
    EXPECT_GT(highestS - lowestS, 0.3f);
}

TEST_P(MultipleTargetAttachmentTest, ColorTwoIsEachPixelsPositionAndDepth) {
    const Picture& color = read.color[2];
    EXPECT_TRUE(everyPixelPasses(checkEveryPixel(read, [&](int x, int y, bool teapot) {
        const testgl::Rgba& p = color.at(x, y);
        if (!teapot) {
            return isClearedBackground(p);
        }
        // Window coordinates of a fragment are those of the pixel centre.
        const float expectedRed = (static_cast<float>(x) + 0.5f) / framebufferWidth;
        const float expectedGreen = (static_cast<float>(y) + 0.5f) / framebufferHeight;
        return std::fabs(p[0] - expectedRed) <= oneStep &&
               std::fabs(p[1] - expectedGreen) <= oneStep &&
               std::fabs(p[2] - read.depth.at(x, y)) <= oneStep &&
               std::fabs(p[3] - 1.0f) <= oneStep;
    })));
}

TEST_P(MultipleTargetAttachmentTest, ColorThreeIsRedOnTheTeapotAndBlueElsewhere) {
    const Picture& color = read.color[3];
    EXPECT_TRUE(everyPixelPasses(checkEveryPixel(read, [&](int x, int y, bool teapot) {
        const testgl::Rgba& p = color.at(x, y);
        // Red exactly where color 0 shows the teapot.
        return (teapot ? isPlaneRed(p) : isPlaneBlue(p)) &&
               teapot == !isBlack(read.color[0].at(x, y));
    })));
}

INSTANTIATE_TEST_SUITE_P(Modes, MultipleTargetAttachmentTest,
                         testing::ValuesIn(multipleTargetModes), modeParamName);

TEST_F(FrameTest, WithoutStencilAttachmentBluePlaneCoversColorThree) {
    prepare("rgba=4x8t depth=24t", true);
    ASSERT_FALSE(framebuffer.hasStencil);
    drawMultipleTargetFrame();
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
    const Picture color = readColorAttachment(3);
    EXPECT_EQ(
        countPixels(color, color.whole(), [](const testgl::Rgba& p) { return !isPlaneBlue(p); }),
        0);
    // The scene itself is still there.
    EXPECT_TRUE(isLit(readColorAttachment(0),
                      fractionRegion(color.width, color.height, 0.4f, 0.4f, 0.6f, 0.6f)));
}

// ---------------------------------------------------------------------------------------------
// The window: five quads in a grid of two rows and three columns, with captions.

class MultipleTargetWindowTest : public FrameTest {
  protected:
    void SetUp() override {
        prepare(startMode, true);
        window = drawAndReadWindow();
    }
    Picture window;
};

TEST_F(MultipleTargetWindowTest, EachCellShowsItsAttachment) {
    EXPECT_TRUE(isLit(window, cellRegion(window, color0Cell, 0.4f)));

    const RegionStats coordinates = regionStats(window, cellRegion(window, color1Cell, 0.4f));
    EXPECT_GT(coordinates.mean[0] + coordinates.mean[1], 0.1f);
    EXPECT_LE(coordinates.max[2], oneStep);

    // The middle of the attachment is the middle of the image: red and green near one half,
    // blue the teapot's depth, between the near and far planes.
    const RegionStats positions = regionStats(window, cellRegion(window, color2Cell, 0.4f));
    EXPECT_NEAR(positions.mean[0], 0.5f, 0.03f);
    EXPECT_NEAR(positions.mean[1], 0.5f, 0.03f);
    EXPECT_GT(positions.min[2], 0.5f);
    EXPECT_LT(positions.max[2], 0.99f);

    EXPECT_EQ(countPixels(window, cellRegion(window, color3Cell, 0.4f),
                          [](const testgl::Rgba& p) { return !isPlaneRed(p); }),
              0);

    const RegionStats depth = regionStats(window, cellRegion(window, depthCell, 0.4f));
    EXPECT_LT(depth.max[0], 0.95f);
    EXPECT_GT(depth.min[0], 0.5f);

    for (const Cell& cell : {color0Cell, color1Cell, color2Cell}) {
        for (const Region& corner : topCorners(window, cell)) {
            EXPECT_TRUE(isAllBlack(window, corner)) << cell.name;
        }
    }
    for (const Region& corner : topCorners(window, color3Cell)) {
        EXPECT_EQ(
            countPixels(window, corner, [](const testgl::Rgba& p) { return !isPlaneBlue(p); }), 0);
    }
    for (const Region& corner : topCorners(window, depthCell)) {
        EXPECT_EQ(countPixels(window, corner, [](const testgl::Rgba& p) { return !isWhite(p); }),
                  0);
    }
}

// Each of the five images is shown as the scene was drawn, not flipped: the teapot stands
// upright in every cell.
TEST_F(MultipleTargetWindowTest, EveryCellShowsTheTeapotUpright) {
    const auto notBlack = [](const testgl::Rgba& p) { return !isBlack(p); };
    const struct {
        Cell cell;
        PixelTest isTeapot;
    } cells[] = {{color0Cell, notBlack},
                 {color1Cell, notBlack},
                 {color2Cell, notBlack},
                 {color3Cell, isPlaneRed},
                 {depthCell, [](const testgl::Rgba& p) { return !isWhite(p); }}};
    for (const auto& c : cells) {
        // Clear of the captions along each cell's lower edge.
        const Region cell = cellRegion(window, c.cell);
        const Region aboveCaptions{cell.x, cell.y + cell.height / 5, cell.width,
                                   cell.height * 4 / 5};
        EXPECT_TRUE(isUprightTeapot(window, aboveCaptions, c.isTeapot)) << c.cell.name;
    }
}

TEST_F(MultipleTargetWindowTest, ColumnEdgesSitAtTheFramesFractionsAndTheLastCellIsEmpty) {
    // The blue plane fills quad 4 and the cleared depth fills quad 5 up to their edges, so
    // their extents show where the columns meet.
    const Region blue =
        boundingBox(window, cellRegion(window, {"bottom", 0, 0, 1, 0.5f}), isPlaneBlue);
    const Region white = boundingBox(window, cellRegion(window, {"top", 0, 0.5f, 1, 1}), isWhite);
    const struct {
        const char* name;
        Region seen;
        Cell cell;
    } quads[] = {{"color 3", blue, color3Cell}, {"depth", white, depthCell}};
    for (const auto& quad : quads) {
        const Region expected = cellRegion(window, quad.cell);
        EXPECT_NEAR(quad.seen.x, expected.x, 1) << quad.name;
        EXPECT_NEAR(quad.seen.x + quad.seen.width, expected.x + expected.width, 1) << quad.name;
        EXPECT_NEAR(quad.seen.y, expected.y, 1) << quad.name;
        EXPECT_NEAR(quad.seen.y + quad.seen.height, expected.y + expected.height, 1) << quad.name;
    }
    EXPECT_TRUE(isAllBlack(window, cellRegion(window, emptyCell)));
}

struct CaptionPlace {
    const char* text;
    float x;        ///< caption units, 0..150
    float baseline; ///< caption units, 0..100
    Cell cell;
};

TEST_F(MultipleTargetWindowTest, CaptionsAreGreenInsideTheirQuads) {
    const CaptionPlace captions[] = {
        {"Color Attachment 1", 4.5f, 55.0f, color0Cell},
        {"Color Attachment 2", 2.0f, 5.0f, color1Cell},
        {"Color Attachment 3", 50.2f, 55.0f, color2Cell},
        {"Color Attachment 4, first line", 51.8f, 5.0f, color3Cell},
        {"Color Attachment 4, second line", 52.0f, 2.0f, color3Cell},
        {"Depth Attachment", 115.5f, 55.0f, depthCell},
    };
    const auto leftOf = [&](const CaptionPlace& caption) {
        return static_cast<int>(std::lround(caption.x / 150.0f * window.width));
    };
    for (const CaptionPlace& caption : captions) {
        const Region quad = cellRegion(window, caption.cell);
        const int left = leftOf(caption);
        const int baseline =
            static_cast<int>(std::lround(caption.baseline / 100.0f * window.height));
        // The caption's row, from just below the baseline to the top of the capitals, from the
        // raster position up to the next caption on the same row (or the window's edge).
        int rowEnd = window.width;
        for (const CaptionPlace& other : captions) {
            if (other.baseline == caption.baseline && leftOf(other) > left) {
                rowEnd = std::min(rowEnd, leftOf(other) - 1);
            }
        }
        const Region row{left - 1, baseline - 2, rowEnd - (left - 1), 10};
        EXPECT_GT(countPixels(window, row, isCaptionGreen), 20) << caption.text;
        // Its green starts and ends inside its own quad.
        const Region text = boundingBox(window, row, isCaptionGreen);
        EXPECT_GE(text.x, quad.x) << caption.text;
        EXPECT_LE(text.x + text.width, quad.x + quad.width) << caption.text;
        EXPECT_GE(text.y, quad.y) << caption.text;
    }
    // No caption text runs past its quad into the next cell or the empty one.
    EXPECT_EQ(countPixels(window, cellRegion(window, emptyCell), isCaptionGreen), 0);
}

TEST_F(MultipleTargetWindowTest, FloatModesShowTheSamePictures) {
    EXPECT_TRUE(savePicture(window, screenshotPath("multiple-target-frame.png")));
    for (const char* mode : {multipleTargetModes[1], multipleTargetModes[2]}) {
        prepare(mode, true);
        const Picture other = drawAndReadWindow();
        EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR)) << mode;
        EXPECT_TRUE(gridMeansAgree(window, other, 12, 8, 0.02f)) << mode;
    }
}

// ---------------------------------------------------------------------------------------------
// The GLSL program and the state the frame hands back.

TEST_F(FrameTest, ProgramIsBuiltOnceAcrossFramesAndModeChanges) {
    prepare(startMode, true);
    // As at start-up: no program yet.
    mrtProgramBuilt = false;
    mrtProgram = 0;
    quorlith::StdoutCapture output;
    drawMultipleTargetFrame();
    const GLuint program = mrtProgram;
    ASSERT_TRUE(mrtProgramBuilt);
    ASSERT_EQ(glIsProgram(program), GL_TRUE);

    // What the space key does: rebuild the object, then draw the frame its mode selects.
    const struct {
        const char* mode;
        bool multipleTarget;
    } steps[] = {{multipleTargetModes[1], true},
                 {multipleTargetModes[2], true},
                 {"rgba=8t depth=24t", false},
                 {startMode, true},
                 {startMode, true}};
    for (const auto& step : steps) {
        framebuffer.reinitialize(framebufferWidth, framebufferHeight, step.mode);
        if (step.multipleTarget) {
            drawMultipleTargetFrame();
        } else {
            drawSingleTargetFrame();
        }
        EXPECT_EQ(mrtProgram, program) << step.mode;
        EXPECT_TRUE(mrtProgramBuilt) << step.mode;
    }
    EXPECT_EQ(glIsProgram(program), GL_TRUE);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    // Programs and shaders share one name space: a second build would have made the names
    // after the program's and its shader's.
    for (GLuint later = program + 2; later < program + 10; ++later) {
        EXPECT_EQ(glIsProgram(later), GL_FALSE) << "program " << later;
    }
    EXPECT_EQ(output.finish(), "") << "a successful build prints nothing";
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// On a GL older than 2.0, GLEW leaves the GLSL and draw-buffer entry points null. Here they are
// nulled by hand, as GLEW would, all of them or each one alone (a GL may export only some): the
// frame must report that once and still draw what the fixed pipeline can, the shaded teapot into
// color attachment 0, calling none of them.
struct EntryPoint {
    const char* name;
    void** slot;
};

template <typename Function> void** slotOf(Function* entry) {
    return reinterpret_cast<void**>(entry);
}

// Every entry point the frame reaches through GLEW that came with OpenGL 2.0.
const EntryPoint openGl20EntryPoints[] = {
    {"glCreateProgram", slotOf(&__glewCreateProgram)},
    {"glCreateShader", slotOf(&__glewCreateShader)},
    {"glShaderSource", slotOf(&__glewShaderSource)},
    {"glCompileShader", slotOf(&__glewCompileShader)},
    {"glAttachShader", slotOf(&__glewAttachShader)},
    {"glLinkProgram", slotOf(&__glewLinkProgram)},
    {"glGetShaderiv", slotOf(&__glewGetShaderiv)},
    {"glGetProgramiv", slotOf(&__glewGetProgramiv)},
    {"glGetShaderInfoLog", slotOf(&__glewGetShaderInfoLog)},
    {"glGetProgramInfoLog", slotOf(&__glewGetProgramInfoLog)},
    {"glUseProgram", slotOf(&__glewUseProgram)},
    {"glDrawBuffers", slotOf(&__glewDrawBuffers)},
};

struct MissingEntryPoints {
    std::string name;
    std::vector<EntryPoint> missing;
};

void PrintTo(const MissingEntryPoints& missing, std::ostream* out) {
    *out << missing.name;
}

std::vector<MissingEntryPoints> missingEntryPointCases() {
    std::vector<MissingEntryPoints> cases{
        {"all", {std::begin(openGl20EntryPoints), std::end(openGl20EntryPoints)}}};
    for (const EntryPoint& entry : openGl20EntryPoints) {
        cases.push_back({entry.name, {entry}});
    }
    return cases;
}

class WithoutOpenGl20Test : public FrameTestWithParam<MissingEntryPoints> {
  protected:
    void SetUp() override {
        prepare(startMode, true);
        for (const EntryPoint& entry : GetParam().missing) {
            saved.push_back(*entry.slot);
            *entry.slot = nullptr;
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < saved.size(); ++i) {
            *GetParam().missing[i].slot = saved[i];
        }
        FrameTestWithParam::TearDown();
    }
    std::vector<void*> saved;
};

TEST_P(WithoutOpenGl20Test, ReportsOnceAndDrawsTheTeapotIntoAttachmentZero) {
    mrtProgramBuilt = false;
    mrtProgram = 0;
    quorlith::StdoutCapture output;
    Picture window;
    for (int frame = 0; frame < 3; ++frame) {
        window = drawAndReadWindow();
    }
    EXPECT_EQ(output.finish(), "ERROR: OpenGL 2.0 not supported: GLSL programs and draw buffers\n");
    EXPECT_EQ(mrtProgram, 0u);
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(isLit(window, cellRegion(window, color0Cell, 0.2f)));
    // The stencil pass needs no 2.0: the teapot's stencil still splits red from blue.
    const Picture planes = readColorAttachment(3);
    EXPECT_GT(countPixels(planes, planes.whole(), isPlaneRed), 1000);
    EXPECT_GT(countPixels(planes, planes.whole(), isPlaneBlue), 1000);
}

INSTANTIATE_TEST_SUITE_P(MissingEntryPoints, WithoutOpenGl20Test,
                         testing::ValuesIn(missingEntryPointCases()),
                         [](const testing::TestParamInfo<MissingEntryPoints>& info) {
                             return info.param.name;
                         });

struct CallerState {
    const char* name;
    bool stencilTest;
    bool depthTest;
    bool lighting;
    testgl::Rgba clearColor;
    GLint clearStencil;
};

class MultipleTargetStateTest : public FrameTestWithParam<CallerState> {
  protected:
    void SetUp() override { prepare(startMode, true); }
};

TEST_P(MultipleTargetStateTest, FrameLeavesTheCallersStateAndNoProgram) {
    const CallerState& before = GetParam();
    setCapability(GL_STENCIL_TEST, before.stencilTest);
    setCapability(GL_DEPTH_TEST, before.depthTest);
    setCapability(GL_LIGHTING, before.lighting);
    glClearColor(before.clearColor[0], before.clearColor[1], before.clearColor[2],
                 before.clearColor[3]);
    glClearStencil(before.clearStencil);

    drawMultipleTargetFrame();

    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(glIsEnabled(GL_STENCIL_TEST) == GL_TRUE, before.stencilTest);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, before.depthTest);
    EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, before.lighting);
    testgl::Rgba clearColor{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor.data());
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(clearColor[c], before.clearColor[c]) << "clear color channel " << c;
    }
    GLint clearStencil = -1;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &clearStencil);
    EXPECT_EQ(clearStencil, before.clearStencil);
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    CallerStates, MultipleTargetStateTest,
    testing::Values(CallerState{"AllOffDefaultClear", false, false, false, {0, 0, 0, 0}, 0},
                    CallerState{"AllOnOwnClear", true, true, true, {0.25f, 0.5f, 0.75f, 1.0f}, 5}),
    [](const testing::TestParamInfo<CallerState>& info) { return std::string(info.param.name); });

} // namespace
} // namespace framestest
