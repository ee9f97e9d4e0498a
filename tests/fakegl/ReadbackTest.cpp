// Reading an attachment back on a GL with neither a separate read binding
// (EXT_framebuffer_blit) nor pixel-pack buffers, a path no driver here takes: the one
// framebuffer binding is saved and put back, with or without a read, and an incomplete
// framebuffer is never read.
#include "FakeGlTest.h"

namespace fakegltest {
namespace {

constexpr GLuint callerFramebuffer = 42;

struct ReadCase {
    const char* what;
    GLenum status; ///< what the read's status check answers
    bool read;     ///< glReadPixels is called
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) {
    return out << c.what;
}

class PlainReadback : public FakeGlTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(PlainReadback, RestoresTheOneBindingAndReadsOnlyWhenComplete) {
    const ReadCase& c = GetParam();
    FramebufferObject fbo("rgba=2x8t");
    ASSERT_TRUE(fbo.initialize(5, 3));
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, callerFramebuffer);
    fakegl::clearLog();
    fakegl::script().statuses = {c.status};

    unsigned char pixels[5 * 3 * 4] = {};
    EXPECT_EQ(fbo.readColorAttachment(1, GL_RGBA, GL_UNSIGNED_BYTE, pixels), c.read);

    EXPECT_EQ(argumentColumn("glBindFramebufferEXT", 0),
              (std::vector<GLenum>{GL_FRAMEBUFFER_EXT, GL_FRAMEBUFFER_EXT}));
    EXPECT_EQ(argumentColumn("glBindFramebufferEXT", 1),
              (std::vector<GLenum>{fbo.framebufferId, callerFramebuffer}));
    EXPECT_EQ(fakegl::argsOf("glReadBuffer", 0), fakegl::args(GL_COLOR_ATTACHMENT1_EXT));
    // The caller had another framebuffer bound: its read buffer was never touched.
    EXPECT_EQ(fakegl::countOf("glReadBuffer"), 1u);
    EXPECT_EQ(fakegl::countOf("glBindBufferARB"), 0u);
    EXPECT_EQ(fakegl::countOf("glPushClientAttrib"), 1u);
    EXPECT_EQ(fakegl::countOf("glPopClientAttrib"), 1u);
    ASSERT_EQ(fakegl::countOf("glReadPixels"), c.read ? 1u : 0u);
    if (c.read) {
        EXPECT_EQ(fakegl::argsOf("glReadPixels", 0),
                  fakegl::args(0, 0, 5, 3, GL_RGBA, GL_UNSIGNED_BYTE, 1));
        EXPECT_LT(fakegl::positionOf("glReadPixels", 0),
                  fakegl::positionOf("glPopClientAttrib", 0));
        EXPECT_LT(fakegl::positionOf("glReadPixels", 0),
                  fakegl::positionOf("glBindFramebufferEXT", 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Statuses, PlainReadback,
                         testing::Values(ReadCase{"complete", GL_FRAMEBUFFER_COMPLETE_EXT, true},
                                         ReadCase{"unsupported", GL_FRAMEBUFFER_UNSUPPORTED_EXT,
                                                  false}));

// Refusals make no GL call at all.
TEST_F(FakeGlTest, ReadsThatNameNoAttachmentMakeNoCall) {
    FramebufferObject unbuilt("rgba=8t depth=24t");
    FramebufferObject built("rgba=8t");
    built.initialize(4, 4);
    fakegl::clearLog();
    unsigned char pixels[4 * 4 * 4] = {};
    EXPECT_FALSE(unbuilt.readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, pixels));
    EXPECT_FALSE(unbuilt.readDepthAttachment(GL_UNSIGNED_BYTE, pixels));
    EXPECT_FALSE(built.readColorAttachment(1, GL_RGBA, GL_UNSIGNED_BYTE, pixels));
    EXPECT_FALSE(built.readColorAttachment(-1, GL_RGBA, GL_UNSIGNED_BYTE, pixels));
    EXPECT_FALSE(built.readDepthAttachment(GL_UNSIGNED_BYTE, pixels));
    EXPECT_EQ(fakegl::calls().size(), 0u);
}

// Nothing can be written through a null pointer: the read is refused before any GL call, even
// on a complete framebuffer where the read would otherwise go ahead.
TEST_F(FakeGlTest, ReadsIntoANullPointerAreRefused) {
    FramebufferObject fbo("rgba=8t depth=24t");
    fbo.initialize(4, 4);
    fakegl::clearLog();
    EXPECT_FALSE(fbo.readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
    EXPECT_FALSE(fbo.readDepthAttachment(GL_FLOAT, nullptr));
    EXPECT_EQ(fakegl::calls().size(), 0u);
    unsigned char pixels[4 * 4 * 4] = {};
    EXPECT_TRUE(fbo.readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, pixels));
}

} // namespace
} // namespace fakegltest
