// What initialize makes on Mesa: for each of the viewer's mode strings, renderbuffer layouts and
// a layout beyond the draw-buffer limit, the framebuffer, its attachments as the driver reports
// them, the console output and the state initialize must leave as it found it.
#include <quorlith/FramebufferObject.h>
#include "RealGlQueries.h"
#include "RealGlTest.h"
#include "StdoutCapture.h"

#include <string>
#include <vector>

namespace realgl {
namespace {

// GL_NONE is zero and matches none of the depth formats in the table, so it can mark a row without
// depth; the test branches on it.
constexpr GLenum noAttachment = GL_NONE;

// The mode string is a row's only input. The other fields are expected values, compared with the
// object's own fields or with what the driver reports.
struct TextureLayout {
    const char* modeString;
    GLenum colorInternalFormat;
    int colorAttachmentCount;
    // Expected for both minification and magnification; the 32-bit float rows expect GL_NEAREST,
    // the others GL_LINEAR.
    GLint filter;
    GLenum depthInternalFormat; ///< noAttachment when the mode has no depth
    GLint depthBits;
    // Above zero, it also selects the branch that expects the depth texture at the stencil
    // attachment point as well.
    GLint stencilBits;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextureLayout. Without it, a failing row would be shown as raw bytes instead of its mode string.
void PrintTo(const TextureLayout& layout, std::ostream* out) {
    *out << layout.modeString;
}

// The ten strings the viewer's space key cycles through. Stencil modes share one packed
// depth-stencil texture, which Mesa reports by its base format GL_DEPTH_STENCIL; its depth and
// stencil sizes are what make the stencil attachment usable.
const TextureLayout viewerLayouts[] = {
    {"rgb=8t depth=32t", GL_RGB8, 1, GL_LINEAR, GL_DEPTH_COMPONENT32, 32, 0},
    {"rgba=8t depth=24t", GL_RGBA8, 1, GL_LINEAR, GL_DEPTH_COMPONENT24, 24, 0},
    {"rgba=16t depth=24t", GL_RGBA16F_ARB, 1, GL_LINEAR, GL_DEPTH_COMPONENT24, 24, 0},
    {"rgba=32t depth=24t", GL_RGBA32F_ARB, 1, GL_NEAREST, GL_DEPTH_COMPONENT24, 24, 0},
    {"rgba=8t", GL_RGBA8, 1, GL_LINEAR, noAttachment, 0, 0},
    {"rgba=16t", GL_RGBA16F_ARB, 1, GL_LINEAR, noAttachment, 0, 0},
    {"rgba=32t", GL_RGBA32F_ARB, 1, GL_NEAREST, noAttachment, 0, 0},
    {"rgba=4x8t depth=24t stencil=t", GL_RGBA8, 4, GL_LINEAR, GL_DEPTH_STENCIL_EXT, 24, 8},
    {"rgba=4x16t depth=24t stencil=t", GL_RGBA16F_ARB, 4, GL_LINEAR, GL_DEPTH_STENCIL_EXT, 24, 8},
    {"rgba=4x32t depth=24t stencil=t", GL_RGBA32F_ARB, 4, GL_NEAREST, GL_DEPTH_STENCIL_EXT, 24, 8},
};

// The color attachment enumerants are consecutive, so index 2 gives GL_COLOR_ATTACHMENT2_EXT.
// Callers may also pass the attachment count itself to reach the first point past the last
// attachment.
GLenum colorAttachmentPoint(int index) {
    return GL_COLOR_ATTACHMENT0_EXT + static_cast<GLenum>(index);
}

// `kind` is GL_TEXTURE or GL_RENDERBUFFER_EXT, as the driver reports the attached object's type.
void expectAttachedAt(const FramebufferObject& object, GLenum attachment, GLint kind, GLuint name) {
    // Type and name are both needed: textures and renderbuffers are numbered separately, so
    // texture 3 and renderbuffer 3 can exist together and the name alone would not tell them
    // apart.
    EXPECT_EQ(attachmentParameter(object.framebufferId, attachment,
                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT),
              kind);
    EXPECT_EQ(attachmentParameter(object.framebufferId, attachment,
                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT),
              static_cast<GLint>(name));
}

// Level 0 of rectangle texture `name` has `internalFormat` at the viewer's attachment size.
void expectTextureImage(GLuint name, GLenum internalFormat) {
    EXPECT_EQ(textureLevelParameter(name, GL_TEXTURE_INTERNAL_FORMAT),
              static_cast<GLint>(internalFormat));
    EXPECT_EQ(textureLevelParameter(name, GL_TEXTURE_WIDTH), attachmentWidth);
    EXPECT_EQ(textureLevelParameter(name, GL_TEXTURE_HEIGHT), attachmentHeight);
}

void expectTextureAttachedAt(const FramebufferObject& object, GLenum attachment, GLuint name) {
    expectAttachedAt(object, attachment, GL_TEXTURE, name);
}

// WithParamInterface only adds GetParam, which lets the fixture keep RealGlTest as its base where
// TestWithParam would bring its own.
class ViewerLayoutTest : public RealGlTest, public testing::WithParamInterface<TextureLayout> {
  protected:
    void SetUp() override {
        RealGlTest::SetUp();
        // A caller's texture state that initialize must not disturb: its own rectangle texture
        // bound, the target disabled, GL_MODULATE.
        glGenTextures(1, &callerTexture);
        // A generated name becomes a texture object, with its target fixed, at its first bind.
        // Being nonzero, it also lets the test tell a restored binding from one merely reset to 0.
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, callerTexture);
    }
    // Undoes SetUp in reverse, while the base fixture is still up. Deleting a bound texture
    // returns its binding to 0, so no separate unbind is needed.
    void TearDown() override {
        glDeleteTextures(1, &callerTexture);
        RealGlTest::TearDown();
    }

    // Zero is a name glDeleteTextures ignores, so TearDown can run even if no texture was
    // generated.
    GLuint callerTexture = 0;
};

TEST_P(ViewerLayoutTest, InitializeBuildsCompleteFramebufferSilently) {
    const TextureLayout& layout = GetParam();
    FramebufferObject object(layout.modeString);

    // Capture covers initialize alone. The result is stored and checked after finishLines, because
    // GoogleTest prints failures to stdout and they would otherwise join the captured lines.
    quorlith::StdoutCapture capture;
    const bool result = object.initialize(attachmentWidth, attachmentHeight);
    const std::vector<std::string> lines = capture.finishLines();

    EXPECT_TRUE(result);
    EXPECT_TRUE(object.initialized);
    EXPECT_EQ(lines, std::vector<std::string>{});
    // GL keeps an error until it is read, so this comes before the queries below; an error they
    // raise is not blamed on initialize.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Restored: the window's framebuffer and the caller's texture state.
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING_EXT), 0);
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_RECTANGLE_ARB), static_cast<GLint>(callerTexture));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_RECTANGLE_ARB));
    // Starts at a value other than GL_MODULATE, so a query that wrote nothing could not pass.
    GLint environmentMode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environmentMode);
    EXPECT_EQ(environmentMode, GL_MODULATE);

    // A name that was generated but never bound is not yet a framebuffer object, so this asks for
    // more than a nonzero id.
    EXPECT_TRUE(glIsFramebufferEXT(object.framebufferId));
    EXPECT_EQ(framebufferStatus(object.framebufferId),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
    EXPECT_TRUE(glIsProgramARB(object.passThroughProgramId));

    // Fatal on mismatch, because the loop below uses the layout's count to index the object's ids.
    ASSERT_EQ(object.colorAttachmentCount, layout.colorAttachmentCount);
    EXPECT_EQ(object.colorInternalFormat, layout.colorInternalFormat);
    for (int index = 0; index < layout.colorAttachmentCount; ++index) {
        // The helpers report the same source lines for every attachment; the trace adds which
        // index failed.
        SCOPED_TRACE("color attachment " + std::to_string(index));
        const GLuint name = object.colorAttachmentIds[index];
        // Ends the whole test, not just this pass, so the parameter queries below never run on a
        // name that is no texture.
        ASSERT_TRUE(glIsTexture(name));
        expectTextureImage(name, layout.colorInternalFormat);
        EXPECT_EQ(textureParameter(name, GL_TEXTURE_MIN_FILTER), layout.filter);
        EXPECT_EQ(textureParameter(name, GL_TEXTURE_MAG_FILTER), layout.filter);
        expectTextureAttachedAt(object, colorAttachmentPoint(index), name);
    }
    // Nothing attached past the last color attachment.
    EXPECT_EQ(attachmentParameter(object.framebufferId,
                                  colorAttachmentPoint(layout.colorAttachmentCount),
                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT),
              GL_NONE);

    // For a mode such as "rgba=8t" only the empty attachment point is checked; depthStencilId is
    // not read.
    if (layout.depthInternalFormat == noAttachment) {
        EXPECT_EQ(attachmentParameter(object.framebufferId, GL_DEPTH_ATTACHMENT_EXT,
                                      GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT),
                  GL_NONE);
    } else {
        const GLuint name = object.depthStencilId;
        ASSERT_TRUE(glIsTexture(name));
        expectTextureImage(name, layout.depthInternalFormat);
        // The sizes tell the layouts apart: "rgba=4x8t depth=24t stencil=t" must report 24 and 8,
        // "rgba=8t depth=24t" 24 and 0.
        EXPECT_EQ(textureLevelParameter(name, GL_TEXTURE_DEPTH_SIZE), layout.depthBits);
        EXPECT_EQ(textureLevelParameter(name, GL_TEXTURE_STENCIL_SIZE), layout.stencilBits);
        expectTextureAttachedAt(object, GL_DEPTH_ATTACHMENT_EXT, name);
    }
    // A packed texture serves both points, so the same name is expected here as at the depth
    // attachment.
    if (layout.stencilBits > 0) {
        expectTextureAttachedAt(object, GL_STENCIL_ATTACHMENT_EXT, object.depthStencilId);
    } else {
        EXPECT_EQ(attachmentParameter(object.framebufferId, GL_STENCIL_ATTACHMENT_EXT,
                                      GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT),
                  GL_NONE);
    }
}

// Each row becomes a test of its own, numbered by its position from /0, so inserting or reordering
// rows renumbers the tests after them.
INSTANTIATE_TEST_SUITE_P(ViewerModes, ViewerLayoutTest, testing::ValuesIn(viewerLayouts));

// Renderbuffer layouts: no "t" in a value. The color renderbuffers take colorInternalFormat as
// parsed; a stencil request turns the depth renderbuffer into a packed depth-stencil one.
struct RenderbufferLayout {
    const char* modeString;
    GLenum colorInternalFormat;
    int colorAttachmentCount;
    // Every row here names a depth format. The test asserts a depth renderbuffer unconditionally,
    // so a row without depth would need a branch like the one in the texture test.
    GLenum depthInternalFormat;
    GLint depthBits;
    GLint stencilBits;
};

void PrintTo(const RenderbufferLayout& layout, std::ostream* out) {
    *out << layout.modeString;
}

// The second row gives no sizes and expects 24 depth and 8 stencil bits. In the third, "2x16"
// means two half-float attachments, while "depth=16" is a 16-bit depth format.
const RenderbufferLayout renderbufferLayouts[] = {
    {"rgba=8 depth=24", GL_RGBA, 1, GL_DEPTH_COMPONENT24, 24, 0},
    {"rgba depth stencil", GL_RGBA, 1, GL_DEPTH_STENCIL_EXT, 24, 8},
    {"rgba=2x16 depth=16", GL_RGBA16F_ARB, 2, GL_DEPTH_COMPONENT16, 16, 0},
};

class RenderbufferLayoutTest : public RealGlTest,
                               public testing::WithParamInterface<RenderbufferLayout> {};

void expectRenderbufferAttachedAt(const FramebufferObject& object, GLenum attachment, GLuint name) {
    expectAttachedAt(object, attachment, GL_RENDERBUFFER_EXT, name);
}

TEST_P(RenderbufferLayoutTest, InitializeAttachesRenderbuffers) {
    const RenderbufferLayout& layout = GetParam();
    FramebufferObject object(layout.modeString);

    quorlith::StdoutCapture capture;
    EXPECT_TRUE(object.initialize(attachmentWidth, attachmentHeight));
    EXPECT_EQ(capture.finishLines(), std::vector<std::string>{});
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(framebufferStatus(object.framebufferId),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));

    ASSERT_EQ(object.colorAttachmentCount, layout.colorAttachmentCount);
    for (int index = 0; index < layout.colorAttachmentCount; ++index) {
        SCOPED_TRACE("color attachment " + std::to_string(index));
        const GLuint name = object.colorAttachmentIds[index];
        ASSERT_TRUE(glIsRenderbufferEXT(name));
        // Texture and renderbuffer numbers may coincide, so this holds only while no live texture
        // has the same number; the fixture generates none of its own.
        EXPECT_FALSE(glIsTexture(name));
        // The driver returns the format that was requested, so the rows with GL_RGBA expect that
        // unsized format back, not a sized one.
        EXPECT_EQ(renderbufferParameter(name, GL_RENDERBUFFER_INTERNAL_FORMAT_EXT),
                  static_cast<GLint>(layout.colorInternalFormat));
        EXPECT_EQ(renderbufferParameter(name, GL_RENDERBUFFER_WIDTH_EXT), attachmentWidth);
        EXPECT_EQ(renderbufferParameter(name, GL_RENDERBUFFER_HEIGHT_EXT), attachmentHeight);
        expectRenderbufferAttachedAt(object, colorAttachmentPoint(index), name);
    }

    const GLuint depth = object.depthStencilId;
    ASSERT_TRUE(glIsRenderbufferEXT(depth));
    EXPECT_EQ(renderbufferParameter(depth, GL_RENDERBUFFER_INTERNAL_FORMAT_EXT),
              static_cast<GLint>(layout.depthInternalFormat));
    EXPECT_EQ(renderbufferParameter(depth, GL_RENDERBUFFER_DEPTH_SIZE_EXT), layout.depthBits);
    EXPECT_EQ(renderbufferParameter(depth, GL_RENDERBUFFER_STENCIL_SIZE_EXT), layout.stencilBits);
    expectRenderbufferAttachedAt(object, GL_DEPTH_ATTACHMENT_EXT, depth);
    // With "rgba depth stencil" the one packed renderbuffer must appear at both the depth and the
    // stencil point.
    if (layout.stencilBits > 0) {
        expectRenderbufferAttachedAt(object, GL_STENCIL_ATTACHMENT_EXT, depth);
    }
}

INSTANTIATE_TEST_SUITE_P(Renderbuffers, RenderbufferLayoutTest,
                         testing::ValuesIn(renderbufferLayouts));

using DrawBufferLimitTest = RealGlTest;

// Sixteen color textures are more than llvmpipe's draw buffers: the count is lowered with one
// warning, and exactly that many attachments are made. ("16" in the count also asks for half
// float.)
TEST_F(DrawBufferLimitTest, CountAboveLimitIsLoweredWithWarning) {
    const GLint maxDrawBuffers = integerState(GL_MAX_DRAW_BUFFERS);
    // The warning text below contains the number 8 literally, so a driver with another limit stops
    // here with the reason instead of failing on the text.
    ASSERT_EQ(maxDrawBuffers, 8) << "the expected line below is llvmpipe's";
    FramebufferObject object("rgba=16x8t");

    quorlith::StdoutCapture capture;
    EXPECT_TRUE(object.initialize(attachmentWidth, attachmentHeight));
    // The two adjacent literals join into one string, so exactly one line is expected; a second
    // warning would make the vectors differ.
    EXPECT_EQ(capture.finishLines(),
              std::vector<std::string>{
                  "WARNING: FramebufferObject::initialize - this machine only supports up to 8 "
                  "draw buffers. Reset number of color attachments!"});

    EXPECT_EQ(object.maxDrawBuffers, maxDrawBuffers);
    // Must hold before the loop, which reads that many ids: with a limit of 8, indices 0 to 7,
    // though the mode string asked for 16.
    ASSERT_EQ(object.colorAttachmentCount, maxDrawBuffers);
    EXPECT_EQ(framebufferStatus(object.framebufferId),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
    for (int index = 0; index < maxDrawBuffers; ++index) {
        SCOPED_TRACE("color attachment " + std::to_string(index));
        const GLuint name = object.colorAttachmentIds[index];
        ASSERT_TRUE(glIsTexture(name));
        EXPECT_EQ(textureLevelParameter(name, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA16F_ARB);
        expectTextureAttachedAt(object, colorAttachmentPoint(index), name);
    }
    // Read last, so it covers the queries in the loop as well as initialize.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
} // namespace realgl
