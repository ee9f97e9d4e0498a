// Each object's own framebuffer status, and reading its attachments back, on Mesa: status() and
// isComplete() of complete and incomplete builds and of two objects side by side; what
// readColorAttachment and readDepthAttachment return for texture and renderbuffer layouts, 8-bit
// and float color, which caller state they leave alone, and when they refuse and write nothing.
#include "RealGlQueries.h"
#include "RealGlTest.h"
#include "StdoutCapture.h"
#include <quorlith/FramebufferObject.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace realgl {
namespace {

// An attachment size whose 8-bit RGB rows (114 bytes) are not a multiple of GL's default pack
// alignment of 4, so a read that does not pack tightly shows.
constexpr int readWidth = 38;
constexpr int readHeight = 22;

constexpr GLenum complete = GL_FRAMEBUFFER_COMPLETE_EXT;

// A value no read writes, around and inside every buffer a read may or may not fill.
constexpr unsigned char sentinel = 0xA5;

std::size_t bytesPerPixel(GLenum format, GLenum type) {
    const std::size_t channels = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : 1;
    return channels * (type == GL_FLOAT ? sizeof(GLfloat) : sizeof(GLubyte));
}

// A buffer for a whole attachment read plus a tail of sentinel bytes that must stay untouched.
class ReadBuffer {
  public:
    ReadBuffer(GLenum format, GLenum type)
        : type(type), pixelBytes(bytesPerPixel(format, type)),
          imageBytes(pixelBytes * static_cast<std::size_t>(readWidth * readHeight)),
          bytes(imageBytes + tailBytes, sentinel) {}

    void* data() { return bytes.data(); }
    bool untouched() const {
        return std::all_of(bytes.begin(), bytes.end(),
                           [](unsigned char b) { return b == sentinel; });
    }
    bool tailUntouched() const {
        return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(imageBytes), bytes.end(),
                           [](unsigned char b) { return b == sentinel; });
    }
    /// Channel `c` of pixel (x, y), bottom row first, tightly packed, in 0..1 for bytes.
    float channel(int x, int y, int c) const {
        const std::size_t at = (static_cast<std::size_t>(y * readWidth + x)) * pixelBytes;
        if (type == GL_FLOAT) {
            float value = 0.0f;
            std::memcpy(&value, &bytes[at + static_cast<std::size_t>(c) * sizeof value],
                        sizeof value);
            return value;
        }
        return static_cast<float>(bytes[at + static_cast<std::size_t>(c)]) / 255.0f;
    }

  private:
    const GLenum type;
    static constexpr std::size_t tailBytes = 512; // more than any padding of the rows adds
    const std::size_t pixelBytes;
    const std::size_t imageBytes;
    std::vector<unsigned char> bytes;
};

void setUpPlainDrawing() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Inside the object: clears color attachment `index` to `clearColor` and paints its bottom-left
// quarter `paintColor`.
void paintAttachment(FramebufferObject& object, int index, const testgl::Rgba& clearColor,
                     const testgl::Rgba& paintColor) {
    setUpPlainDrawing();
    object.beginRendering(false);
    glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT + static_cast<GLenum>(index));
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(paintColor[0], paintColor[1], paintColor[2], paintColor[3]);
    glRectf(-1.0f, -1.0f, 0.0f, 0.0f);
    object.endRendering(false);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// status() and isComplete()

using StatusTest = RealGlTest;

// A zero-sized color texture is an incomplete attachment on every driver.
TEST_F(StatusTest, EachObjectKeepsTheResultOfItsOwnCheck) {
    FramebufferObject first("rgba=8t depth=24t");
    FramebufferObject second("rgba=8t");
    EXPECT_EQ(first.status(), 0u);
    EXPECT_FALSE(first.isComplete());

    ASSERT_TRUE(first.initialize(readWidth, readHeight));
    EXPECT_EQ(first.status(), complete);
    EXPECT_TRUE(first.isComplete());

    quorlith::StdoutCapture capture;
    ASSERT_TRUE(second.initialize(0, 0));
    capture.finish();
    const GLenum incomplete = framebufferStatus(second.framebufferId);
    ASSERT_NE(incomplete, complete);
    EXPECT_EQ(second.status(), incomplete);
    EXPECT_FALSE(second.isComplete());
    // The shared static follows the latest build; the first object's own result does not.
    EXPECT_EQ(FramebufferObject::lastFramebufferStatus, incomplete);
    EXPECT_EQ(first.status(), complete);
    EXPECT_TRUE(first.isComplete());

    // And the other way round: rebuilding the first leaves the second's result alone.
    ASSERT_TRUE(first.reinitialize(readWidth, readHeight, "rgb=8 depth=16"));
    EXPECT_EQ(first.status(), complete);
    EXPECT_EQ(second.status(), incomplete);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A layout that asks for no attachment is never checked: its status is 0, not the result of the
// layout it replaced, and the driver agrees that it is not complete.
TEST_F(StatusTest, BuildWithNothingToCheckIsNotComplete) {
    FramebufferObject object("rgba=8t");
    ASSERT_TRUE(object.initialize(readWidth, readHeight));
    ASSERT_TRUE(object.isComplete());

    ASSERT_TRUE(object.reinitialize(readWidth, readHeight, "unknown=1"));
    EXPECT_EQ(object.status(), 0u);
    EXPECT_FALSE(object.isComplete());
    EXPECT_NE(framebufferStatus(object.framebufferId), complete);
}

// ---------------------------------------------------------------------------------------------
// readColorAttachment

struct ColorRead {
    const char* modeString;
    int index;
    GLenum format;
    GLenum type;
    float clearBlue; ///< what a clear to blue 2.5 reads back as: 8 bits clamp it to 1
    float tolerance;
};

void PrintTo(const ColorRead& read, std::ostream* out) {
    *out << read.modeString << " #" << read.index << (read.type == GL_FLOAT ? " float" : " byte");
}

constexpr float eightBitTolerance = 1.5f / 255.0f;

const ColorRead colorReads[] = {
    {"rgba=8t", 0, GL_RGBA, GL_UNSIGNED_BYTE, 1.0f, eightBitTolerance},
    {"rgb=8", 0, GL_RGB, GL_UNSIGNED_BYTE, 1.0f, eightBitTolerance},
    {"rgba=32t", 0, GL_RGBA, GL_FLOAT, 2.5f, 1e-5f},
    {"rgb=32", 0, GL_RGB, GL_FLOAT, 2.5f, 1e-5f},
    {"rgba=2x16 depth=24", 1, GL_RGBA, GL_FLOAT, 2.5f, 2e-3f},
    {"rgba=4x8t depth=24t stencil=t", 3, GL_RGBA, GL_UNSIGNED_BYTE, 1.0f, eightBitTolerance},
};

class ReadColorTest : public RealGlTest, public testing::WithParamInterface<ColorRead> {};

// Every attachment is cleared to its own color, so reading the wrong one shows; the painted
// bottom-left quarter shows that rows come bottom first and are packed with no padding.
TEST_P(ReadColorTest, ReadsTheWholeAttachmentBottomRowFirst) {
    const ColorRead& read = GetParam();
    FramebufferObject object(read.modeString);
    ASSERT_TRUE(object.initialize(readWidth, readHeight));
    ASSERT_TRUE(object.isComplete());
    const auto clearColorOf = [](int index) {
        return testgl::Rgba{0.1f * static_cast<float>(index + 1), 0.5f, 2.5f, 1.0f};
    };
    const testgl::Rgba paint = {1.0f, 0.0f, 0.25f, 1.0f};
    for (int index = 0; index < object.colorAttachmentCount; ++index) {
        paintAttachment(object, index, clearColorOf(index),
                        index == read.index ? paint : clearColorOf(index));
    }

    ReadBuffer pixels(read.format, read.type);
    ASSERT_TRUE(object.readColorAttachment(read.index, read.format, read.type, pixels.data()));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(pixels.tailUntouched()) << "wrote past width x height";

    const testgl::Rgba cleared = {clearColorOf(read.index)[0], 0.5f, read.clearBlue, 1.0f};
    struct Probe {
        int x, y;
        const testgl::Rgba& expected;
    };
    const Probe probes[] = {
        {1, 1, paint},
        {readWidth / 2 - 2, readHeight / 2 - 2, paint},
        {readWidth / 2 + 1, 1, cleared},
        {1, readHeight / 2 + 1, cleared},
        {readWidth - 1, readHeight - 1, cleared},
    };
    for (const Probe& probe : probes) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(pixels.channel(probe.x, probe.y, c), probe.expected[c], read.tolerance)
                << "pixel " << probe.x << "," << probe.y << " channel " << c;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ReadColorTest, testing::ValuesIn(colorReads));

using ReadStateTest = RealGlTest;

// The caller draws into the window with its own texture bound, reads from the front buffer,
// packs with padding into a pixel-pack buffer of its own: the read goes to client memory,
// tightly packed, and every one of those settings is as it was afterwards.
TEST_F(ReadStateTest, CallersBindingsAndPackStateStayAsTheyWere) {
    FramebufferObject object("rgb=8t");
    ASSERT_TRUE(object.initialize(readWidth, readHeight));
    paintAttachment(object, 0, {0.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f});

    GLuint callerTexture = 0;
    glGenTextures(1, &callerTexture);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, callerTexture);
    GLuint callerPackBuffer = 0;
    glGenBuffers(1, &callerPackBuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, callerPackBuffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, 4096, nullptr, GL_STREAM_READ);
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glPixelStorei(GL_PACK_ROW_LENGTH, 100);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 3);

    ReadBuffer pixels(GL_RGB, GL_UNSIGNED_BYTE);
    ASSERT_TRUE(object.readColorAttachment(0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data()));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_EQ(integerState(GL_DRAW_FRAMEBUFFER_BINDING_EXT), 0);
    EXPECT_EQ(integerState(GL_READ_FRAMEBUFFER_BINDING_EXT), 0);
    EXPECT_EQ(integerState(GL_READ_BUFFER), GL_FRONT);
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_RECTANGLE_ARB), static_cast<GLint>(callerTexture));
    EXPECT_EQ(integerState(GL_PIXEL_PACK_BUFFER_BINDING), static_cast<GLint>(callerPackBuffer));
    EXPECT_EQ(integerState(GL_PACK_ALIGNMENT), 8);
    EXPECT_EQ(integerState(GL_PACK_ROW_LENGTH), 100);
    EXPECT_EQ(integerState(GL_PACK_SKIP_PIXELS), 3);

    EXPECT_TRUE(pixels.tailUntouched());
    EXPECT_NEAR(pixels.channel(0, 0, 0), 1.0f, eightBitTolerance);
    EXPECT_NEAR(pixels.channel(readWidth - 1, readHeight - 1, 1), 1.0f, eightBitTolerance);

    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glDeleteBuffers(1, &callerPackBuffer);
    glDeleteTextures(1, &callerTexture);
}

// The caller draws into another object and reads from this one, from its second attachment:
// both bindings and this framebuffer's own read buffer stay as the caller set them.
TEST_F(ReadStateTest, CallerReadingThisObjectKeepsItsReadBuffer) {
    FramebufferObject object("rgba=2x8t");
    FramebufferObject other("rgba=8t");
    ASSERT_TRUE(object.initialize(readWidth, readHeight));
    ASSERT_TRUE(other.initialize(readWidth, readHeight));
    paintAttachment(object, 0, {0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f});

    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, other.framebufferId);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, object.framebufferId);
    glReadBuffer(GL_COLOR_ATTACHMENT1_EXT);

    ReadBuffer pixels(GL_RGBA, GL_UNSIGNED_BYTE);
    ASSERT_TRUE(object.readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data()));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_NEAR(pixels.channel(readWidth / 2, readHeight / 2, 2), 1.0f, eightBitTolerance);

    EXPECT_EQ(integerState(GL_DRAW_FRAMEBUFFER_BINDING_EXT),
              static_cast<GLint>(other.framebufferId));
    EXPECT_EQ(integerState(GL_READ_FRAMEBUFFER_BINDING_EXT),
              static_cast<GLint>(object.framebufferId));
    EXPECT_EQ(integerState(GL_READ_BUFFER), GL_COLOR_ATTACHMENT1_EXT);
}

// Refused reads: false, no GL error, and not a byte of the buffer written.
TEST_F(ReadStateTest, ReadsThatNameNoAttachmentWriteNothing) {
    FramebufferObject neverInitialized("rgba=8t");
    FramebufferObject twoColors("rgba=2x8t depth=24t");
    FramebufferObject depthOnly("depth=24t");
    ASSERT_TRUE(twoColors.initialize(readWidth, readHeight));
    ASSERT_TRUE(depthOnly.initialize(readWidth, readHeight));
    struct Refusal {
        const char* what;
        FramebufferObject& object;
        int index;
    };
    const Refusal refusals[] = {
        {"never initialized", neverInitialized, 0},
        {"index -1", twoColors, -1},
        {"index past the count", twoColors, 2},
        {"index past the most attachments", twoColors, FramebufferObject::maxColorAttachments},
        {"no color attachment", depthOnly, 0},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        ReadBuffer pixels(GL_RGBA, GL_FLOAT);
        EXPECT_FALSE(
            refusal.object.readColorAttachment(refusal.index, GL_RGBA, GL_FLOAT, pixels.data()));
        EXPECT_TRUE(pixels.untouched());
    }
    {
        SCOPED_TRACE("depth, never initialized");
        FramebufferObject withDepth("rgba=8t depth=24t");
        ReadBuffer pixels(GL_DEPTH_COMPONENT, GL_FLOAT);
        EXPECT_FALSE(withDepth.readDepthAttachment(GL_FLOAT, pixels.data()));
        EXPECT_TRUE(pixels.untouched());
    }
    {
        SCOPED_TRACE("depth, none attached");
        ReadBuffer pixels(GL_DEPTH_COMPONENT, GL_FLOAT);
        EXPECT_FALSE(neverInitialized.readDepthAttachment(GL_FLOAT, pixels.data()));
        FramebufferObject colorOnly("rgba=8t");
        ASSERT_TRUE(colorOnly.initialize(readWidth, readHeight));
        EXPECT_FALSE(colorOnly.readDepthAttachment(GL_FLOAT, pixels.data()));
        EXPECT_TRUE(pixels.untouched());
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING_EXT), 0);
}

// ---------------------------------------------------------------------------------------------
// readDepthAttachment

class ReadDepthTest : public RealGlTest, public testing::WithParamInterface<const char*> {};

// With identity matrices a quad at z = 0.5 lands at depth 0.75 under the default depth range;
// the rest keeps the cleared depth of 1.
TEST_P(ReadDepthTest, ReadsTheDepthOfWhatWasDrawn) {
    FramebufferObject object(GetParam());
    ASSERT_TRUE(object.initialize(readWidth, readHeight));
    ASSERT_TRUE(object.isComplete());
    setUpPlainDrawing();
    object.beginRendering(false);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_QUADS);
    glVertex3f(-1.0f, -1.0f, 0.5f);
    glVertex3f(0.0f, -1.0f, 0.5f);
    glVertex3f(0.0f, 0.0f, 0.5f);
    glVertex3f(-1.0f, 0.0f, 0.5f);
    glEnd();
    glDisable(GL_DEPTH_TEST);
    object.endRendering(false);

    ReadBuffer depths(GL_DEPTH_COMPONENT, GL_FLOAT);
    ASSERT_TRUE(object.readDepthAttachment(GL_FLOAT, depths.data()));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(depths.tailUntouched());
    EXPECT_NEAR(depths.channel(1, 1, 0), 0.75f, 1e-3f);
    EXPECT_NEAR(depths.channel(readWidth / 2 - 2, readHeight / 2 - 2, 0), 0.75f, 1e-3f);
    EXPECT_NEAR(depths.channel(readWidth / 2 + 1, 1, 0), 1.0f, 1e-3f);
    EXPECT_NEAR(depths.channel(readWidth - 1, readHeight - 1, 0), 1.0f, 1e-3f);
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING_EXT), 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ReadDepthTest,
                         testing::Values("rgba=8t depth=24t", "rgb=8 depth=16",
                                         "rgba=4x8t depth=24t stencil=t", "depth=32t"));

} // namespace
} // namespace realgl
