// Rendering into the object and sampling from it on Mesa: what lands in color attachment 0 for
// 8-bit, half-float and float color, the viewport, framebuffer and fragment-program state
// between beginRendering and endRendering, and what bindColorTexture / bindDepthTexture leave
// bound for drawing the attachments in the window.
#include <quorlith/FramebufferObject.h>
#include "RealGlQueries.h"
#include "RealGlTest.h"
#include "StdoutCapture.h"

#include <array>
#include <string>
#include <vector>

namespace realgl {
namespace {

using Rgba = testgl::Rgba;

// A viewport the caller had before beginRendering: not the window's, so that restoring "some
// default" instead of the saved one shows.
constexpr std::array<GLint, 4> callerViewport = {10, 20, 300, 200};

// Immediate-mode quad in normalized device coordinates with texture coordinates (0, 0) to
// (s, t), as the viewer draws its attachments.
void drawQuad(float left, float bottom, float right, float top, float s = 1.0f, float t = 1.0f) {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(left, bottom);
    glTexCoord2f(s, 0.0f);
    glVertex2f(right, bottom);
    glTexCoord2f(s, t);
    glVertex2f(right, top);
    glTexCoord2f(0.0f, t);
    glVertex2f(left, top);
    glEnd();
}

void setUpPlainDrawing() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
}

// Mean color of a block of color attachment 0, read through the object's framebuffer.
Rgba attachmentColor(const FramebufferObject& object, int x, int y, int width, int height) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, object.framebufferId);
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    const Rgba color = testgl::meanColor(x, y, width, height);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glReadBuffer(GL_BACK);
    return color;
}

void expectColorNear(const Rgba& actual, const Rgba& expected, float tolerance) {
    for (std::size_t channel = 0; channel < 4; ++channel) {
        EXPECT_NEAR(actual[channel], expected[channel], tolerance) << "channel " << channel;
    }
}

struct RenderedLayout {
    const char* modeString;
    bool floatColor;  ///< the pass-through program runs while rendering
    Rgba clearColor;  ///< what the attachment is cleared to
    Rgba clearResult; ///< what it then holds: 8-bit clamps, float keeps values above 1.0
    Rgba quadResult;  ///< after drawing a quad of quadColor (no alpha in an rgb attachment)
    float tolerance;
};

void PrintTo(const RenderedLayout& layout, std::ostream* out) {
    *out << layout.modeString;
}

constexpr Rgba quadColor = {0.2f, 0.4f, 0.6f, 0.8f};
constexpr float eightBitStep = 1.0f / 255.0f;

const RenderedLayout renderedLayouts[] = {
    {"rgb=8t depth=32t",
     false,
     {0.25f, 0.5f, 0.75f, 0.0f},
     {0.25f, 0.5f, 0.75f, 1.0f},
     {0.2f, 0.4f, 0.6f, 1.0f},
     1.5f * eightBitStep},
    {"rgba=8t",
     false,
     {2.5f, 0.25f, 0.5f, 1.0f},
     {1.0f, 0.25f, 0.5f, 1.0f},
     quadColor,
     1.5f * eightBitStep},
    {"rgba=16t depth=24t",
     true,
     {2.5f, 0.25f, 0.5f, 1.0f},
     {2.5f, 0.25f, 0.5f, 1.0f},
     quadColor,
     2e-3f},
    {"rgba=32t", true, {2.5f, 0.25f, -0.75f, 1.0f}, {2.5f, 0.25f, -0.75f, 1.0f}, quadColor, 1e-4f},
};

class RenderIntoAttachmentTest : public RealGlTest,
                                 public testing::WithParamInterface<RenderedLayout> {};

TEST_P(RenderIntoAttachmentTest, ClearAndQuadLandInColorAttachment) {
    const RenderedLayout& layout = GetParam();
    FramebufferObject object(layout.modeString);
    ASSERT_TRUE(object.initialize(attachmentWidth, attachmentHeight));
    setUpPlainDrawing();
    glViewport(callerViewport[0], callerViewport[1], callerViewport[2], callerViewport[3]);

    object.beginRendering(true);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, attachmentWidth, attachmentHeight}));
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING_EXT), static_cast<GLint>(object.framebufferId));
    EXPECT_EQ(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB), layout.floatColor ? GL_TRUE : GL_FALSE);
    glClearColor(layout.clearColor[0], layout.clearColor[1], layout.clearColor[2],
                 layout.clearColor[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    // The bottom-left quarter of the attachment.
    glColor4f(quadColor[0], quadColor[1], quadColor[2], quadColor[3]);
    drawQuad(-1.0f, -1.0f, 0.0f, 0.0f);
    object.endRendering(true);

    EXPECT_EQ(viewport(), callerViewport);
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING_EXT), 0);
    EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    {
        SCOPED_TRACE("inside the quad");
        expectColorNear(attachmentColor(object, 100, 100, 64, 64), layout.quadResult,
                        layout.tolerance);
    }
    {
        SCOPED_TRACE("cleared, top-right of the attachment");
        expectColorNear(attachmentColor(object, 900, 650, 64, 64), layout.clearResult,
                        layout.tolerance);
    }
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(ColorPrecisions, RenderIntoAttachmentTest,
                         testing::ValuesIn(renderedLayouts));

// The issue a nested pair caused: begin, begin, end, end left the object's viewport where the
// caller had its own. The inner begin is refused with its line; the pass goes on in the object
// until the next end, and every end restores the caller's viewport and the window.
TEST_F(RealGlTest, NestedBeginIsRefusedAndTheCallersViewportComesBack) {
    FramebufferObject object("rgba=16t depth=24t");
    ASSERT_TRUE(object.initialize(16, 16));
    glViewport(5, 6, 7, 8);
    quorlith::StdoutCapture capture;
    object.beginRendering(true);
    object.beginRendering(true);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 16, 16}));
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING_EXT), static_cast<GLint>(object.framebufferId));
    EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    object.endRendering(true);
    object.endRendering(true);
    EXPECT_EQ(capture.finishLines(),
              std::vector<std::string>{"ERROR: FramebufferObject::beginRendering - already "
                                       "rendering into this object; call endRendering first "
                                       "(the pairs do not nest)"});
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{5, 6, 7, 8}));
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING_EXT), 0);
    EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

struct ProgramSwitch {
    const char* modeString;
    bool usePassThroughProgram;
    bool programEnabled; ///< inside the pair: only float color with the flag set
};

void PrintTo(const ProgramSwitch& entry, std::ostream* out) {
    *out << entry.modeString << (entry.usePassThroughProgram ? " with" : " without")
         << " pass-through";
}

const ProgramSwitch programSwitches[] = {
    {"rgba=8t", true, false},   {"rgba=8t", false, false}, {"rgba=16t", true, true},
    {"rgba=16t", false, false}, {"rgb=32t", true, true},   {"rgba=32t", false, false},
};

class PassThroughProgramTest : public RealGlTest,
                               public testing::WithParamInterface<ProgramSwitch> {};

TEST_P(PassThroughProgramTest, EnabledOnlyInsideForFloatColorWhenAsked) {
    const ProgramSwitch& entry = GetParam();
    FramebufferObject object(entry.modeString);
    ASSERT_TRUE(object.initialize(attachmentWidth, attachmentHeight));

    object.beginRendering(entry.usePassThroughProgram);
    EXPECT_EQ(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB), entry.programEnabled ? GL_TRUE : GL_FALSE);
    if (entry.programEnabled) {
        GLint boundProgram = 0;
        glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &boundProgram);
        EXPECT_EQ(boundProgram, static_cast<GLint>(object.passThroughProgramId));
    }
    object.endRendering(entry.usePassThroughProgram);
    EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Modes, PassThroughProgramTest, testing::ValuesIn(programSwitches));

struct BoundLayout {
    const char* modeString;
    GLint filter;
};

void PrintTo(const BoundLayout& layout, std::ostream* out) {
    *out << layout.modeString;
}

const BoundLayout boundLayouts[] = {
    {"rgba=4x8t depth=24t stencil=t", GL_LINEAR},
    {"rgba=4x32t depth=24t stencil=t", GL_NEAREST},
};

class BindTextureTest : public RealGlTest, public testing::WithParamInterface<BoundLayout> {
  protected:
    // Sampling state unlike the object's, on the texture and the unit, so that a bind which
    // does not set it again leaves it visible.
    void spoilSamplingState(GLuint name) {
        const GLint otherFilter = GetParam().filter == GL_LINEAR ? GL_NEAREST : GL_LINEAR;
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, name);
        glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, otherFilter);
        glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, otherFilter);
        glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
        glDisable(GL_TEXTURE_RECTANGLE_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }

    void expectBoundForDrawing(GLuint name) {
        EXPECT_EQ(integerState(GL_TEXTURE_BINDING_RECTANGLE_ARB), static_cast<GLint>(name));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_RECTANGLE_ARB));
        GLint environmentMode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environmentMode);
        EXPECT_EQ(environmentMode, GL_REPLACE);
        EXPECT_EQ(textureParameter(name, GL_TEXTURE_MIN_FILTER), GetParam().filter);
        EXPECT_EQ(textureParameter(name, GL_TEXTURE_MAG_FILTER), GetParam().filter);
        EXPECT_EQ(textureParameter(name, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(textureParameter(name, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    }
};

TEST_P(BindTextureTest, ColorAndDepthAttachmentsBindWithObjectSampling) {
    FramebufferObject object(GetParam().modeString);
    ASSERT_TRUE(object.initialize(attachmentWidth, attachmentHeight));
    ASSERT_EQ(object.colorAttachmentCount, 4);

    for (int index = 0; index < object.colorAttachmentCount; ++index) {
        SCOPED_TRACE("color attachment " + std::to_string(index));
        spoilSamplingState(object.colorAttachmentIds[index]);
        object.bindColorTexture(index);
        expectBoundForDrawing(object.colorAttachmentIds[index]);
    }
    {
        SCOPED_TRACE("depth attachment");
        spoilSamplingState(object.depthStencilId);
        object.bindDepthTexture();
        expectBoundForDrawing(object.depthStencilId);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Layouts, BindTextureTest, testing::ValuesIn(boundLayouts));

using SampleAttachmentTest = RealGlTest;

// What the viewer does with a bound attachment: a window quad with texture coordinates running
// to width() and height() shows the attachment's color as it is (GL_REPLACE), not modulated by
// the current color.
TEST_F(SampleAttachmentTest, BoundAttachmentColorsAWindowQuad) {
    FramebufferObject object("rgba=8t");
    ASSERT_TRUE(object.initialize(attachmentWidth, attachmentHeight));
    setUpPlainDrawing();
    const Rgba attachment = {0.9f, 0.1f, 0.3f, 1.0f};
    object.beginRendering(true);
    glClearColor(attachment[0], attachment[1], attachment[2], attachment[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    object.endRendering(true);

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    object.bindColorTexture(0);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    drawQuad(-1.0f, -1.0f, 0.0f, 1.0f, static_cast<float>(object.width()),
             static_cast<float>(object.height()));
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    glReadBuffer(GL_BACK);
    constexpr int probe = 32;
    {
        SCOPED_TRACE("left half: the attachment");
        expectColorNear(testgl::meanColor(testgl::windowWidth / 4 - probe / 2,
                                          testgl::windowHeight / 2 - probe / 2, probe, probe),
                        attachment, 1.5f * eightBitStep);
    }
    {
        SCOPED_TRACE("right half: the cleared window");
        expectColorNear(testgl::meanColor(3 * testgl::windowWidth / 4 - probe / 2,
                                          testgl::windowHeight / 2 - probe / 2, probe, probe),
                        {0.0f, 0.0f, 0.0f, 1.0f}, 1.5f * eightBitStep);
    }
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

} // namespace
} // namespace realgl
