// Rendering into the object and sampling from it, on the fake GL: the calls of beginRendering and
// endRendering (viewport, framebuffer, pass-through program), the viewport they restore, the
// texture binds, and the attachment size.
#include "FakeGlTest.h"

namespace fakegltest {
namespace {

// ---------------------------------------------------------------------------------------------
// beginRendering and endRendering, call by call.

struct RenderingCase {
    const char* modeString;
    bool build;           // initialize before rendering
    bool usePassThrough;  // the argument of both calls
    bool switchesProgram; // the pass-through program is bound and enabled, then disabled
};

std::ostream& operator<<(std::ostream& out, const RenderingCase& c) {
    return out << c.modeString << (c.build ? " built" : " unbuilt")
               << (c.usePassThrough ? ", with program" : ", without program");
}

class RenderingPair : public FakeGlTest, public testing::WithParamInterface<RenderingCase> {};

TEST_P(RenderingPair, MakesExactlyItsCalls) {
    const RenderingCase& c = GetParam();
    FramebufferObject fbo(c.modeString);
    if (c.build) {
        fbo.initialize(1024, 768);
    }
    fakegl::script().viewport[0] = 5;
    fakegl::script().viewport[1] = 6;
    fakegl::script().viewport[2] = 700;
    fakegl::script().viewport[3] = 500;
    fakegl::clearLog();

    fbo.beginRendering(c.usePassThrough);
    std::vector<NamedCall> expected{call("glGetIntegerv", GL_VIEWPORT),
                                    call("glViewport", 0, 0, fbo.width(), fbo.height())};
    if (c.build) {
        expected.push_back(call("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, fbo.framebufferId));
    }
    if (c.switchesProgram) {
        expected.push_back(
            call("glBindProgramARB", GL_FRAGMENT_PROGRAM_ARB, fbo.passThroughProgramId));
        expected.push_back(call("glEnable", GL_FRAGMENT_PROGRAM_ARB));
    }
    EXPECT_EQ(loggedCalls(), expected);

    fakegl::clearLog();
    fbo.endRendering(c.usePassThrough);
    expected = {call("glViewport", 5, 6, 700, 500)};
    if (c.build) {
        expected.push_back(call("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, 0));
    }
    if (c.switchesProgram) {
        expected.push_back(call("glDisable", GL_FRAGMENT_PROGRAM_ARB));
    }
    EXPECT_EQ(loggedCalls(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, RenderingPair,
    testing::Values(RenderingCase{"rgba=16t", true, false, false},
                    RenderingCase{"rgba=32t depth=24t", true, false, false},
                    RenderingCase{"rgba=8t", true, true, false},
                    RenderingCase{"rgb=8 depth=24", true, true, false},
                    RenderingCase{"rgba=16t", true, true, true},
                    RenderingCase{"rgb=32t depth=24t", true, true, true},
                    RenderingCase{"rgba=4x16t depth=24t stencil=t", true, true, true},
                    // Never built: the viewport (and the program) only, no framebuffer.
                    RenderingCase{"rgba=16t", false, true, true},
                    RenderingCase{"rgba=8t depth=24t", false, true, false}));

TEST_F(FakeGlTest, EndRenderingRestoresTheLatestSavedViewport) {
    FramebufferObject fbo("rgba=8t depth=24t");
    fbo.initialize(1024, 768);
    fakegl::Script& script = fakegl::script();

    const GLint first[4] = {10, 20, 300, 200};
    std::copy(first, first + 4, script.viewport);
    fbo.beginRendering(true);
    script.viewport[2] = 1280; // the window is resized while the object is the target
    script.viewport[3] = 1024;
    fakegl::clearLog();
    fbo.endRendering(true);
    EXPECT_EQ(fakegl::argsOf("glViewport", 0), fakegl::args(10, 20, 300, 200));

    fbo.beginRendering(true);
    fakegl::clearLog();
    fbo.endRendering(true);
    EXPECT_EQ(fakegl::argsOf("glViewport", 0), fakegl::args(10, 20, 1280, 1024));
}

// A nested beginRendering on the same object is refused: it makes no call and prints its line
// once, so the outermost caller's viewport is the one every endRendering restores.
TEST_F(FakeGlTest, NestedBeginIsRefusedAndTheCallersViewportKept) {
    FramebufferObject fbo("rgba=8t depth=24t");
    fbo.initialize(16, 16);
    const GLint callers[4] = {5, 6, 7, 8};
    std::copy(callers, callers + 4, fakegl::script().viewport);
    const std::string refused = "ERROR: FramebufferObject::beginRendering - already rendering "
                                "into this object; call endRendering first (the pairs do not "
                                "nest)\n";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        fakegl::clearLog();
        fbo.beginRendering(true);
        // What the GL reports from now on: the object's viewport.
        const GLint objects[4] = {0, 0, 16, 16};
        std::copy(objects, objects + 4, fakegl::script().viewport);
        const std::size_t outerCalls = fakegl::calls().size();
        EXPECT_EQ(printedBy([&] { fbo.beginRendering(true); }), round == 0 ? refused : "");
        EXPECT_EQ(fakegl::calls().size(), outerCalls);
        fbo.endRendering(true);
        fbo.endRendering(true);
        // Every restore is the caller's viewport; the window's framebuffer is bound.
        ASSERT_EQ(fakegl::countOf("glViewport"), 3u);
        EXPECT_EQ(fakegl::argsOf("glViewport", 1), fakegl::args(5, 6, 7, 8));
        EXPECT_EQ(fakegl::argsOf("glViewport", 2), fakegl::args(5, 6, 7, 8));
        EXPECT_EQ(fakegl::drawFramebuffer(), 0u);
        std::copy(callers, callers + 4, fakegl::script().viewport);
    }
    // A pair after the nesting is a pair as before.
    fakegl::clearLog();
    EXPECT_EQ(printedBy([&] {
                  fbo.beginRendering(true);
                  fbo.endRendering(true);
              }),
              "");
    EXPECT_EQ(fakegl::argsOf("glViewport", 0), fakegl::args(0, 0, 16, 16));
    EXPECT_EQ(fakegl::argsOf("glViewport", 1), fakegl::args(5, 6, 7, 8));
}

// ---------------------------------------------------------------------------------------------
// Texture binds.

std::vector<NamedCall> bindCalls(const FramebufferObject& fbo, GLuint name) {
    const GLenum target = fbo.textureTarget;
    return {call("glEnable", target),
            call("glBindTexture", target, name),
            call("glTexParameteri", target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE),
            call("glTexParameteri", target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE),
            call("glTexParameteri", target, GL_TEXTURE_MIN_FILTER, fbo.minFilter),
            call("glTexParameteri", target, GL_TEXTURE_MAG_FILTER, fbo.magFilter),
            call("glTexEnvf", GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, 7681.0)};
}

struct BindCase {
    int index;
    bool bindsEntry; // the entry of colorAttachmentIds, else texture 0
};

std::ostream& operator<<(std::ostream& out, const BindCase& c) {
    return out << "index " << c.index;
}

class BindColorTexture : public FakeGlTest, public testing::WithParamInterface<BindCase> {};

TEST_P(BindColorTexture, BindsTheEntryOrTextureZero) {
    const BindCase& c = GetParam();
    // Built with eight attachments first: entries 4 to 7 held names of the old configuration,
    // which the rebuild deleted and zeroed. They are no attachment of this one.
    FramebufferObject fbo("rgba=8x8t");
    fbo.initialize(1024, 768);
    fbo.reinitialize(1024, 768, "rgba=4x8t");
    ASSERT_EQ(fbo.colorAttachmentCount, 4);
    ASSERT_EQ(fbo.colorAttachmentIds[4], 0u);
    fakegl::clearLog();

    fbo.bindColorTexture(c.index);

    const GLuint name = c.bindsEntry ? fbo.colorAttachmentIds[c.index] : 0;
    EXPECT_EQ(loggedCalls(), bindCalls(fbo, name));
}

INSTANTIATE_TEST_SUITE_P(Indexes, BindColorTexture,
                         testing::Values(BindCase{0, true}, BindCase{1, true}, BindCase{2, true},
                                         BindCase{3, true}, BindCase{-1, false}, BindCase{4, false},
                                         BindCase{7, false}, BindCase{15, false},
                                         BindCase{16, false}, BindCase{1000, false}));

// On an object of all sixteen attachments, index 16 is the first past the names: a check that
// let it through would read what follows the array (here a depth texture) as a name. Each
// operation that takes an index leaves it alone; 15 is the last attachment.
TEST_F(FakeGlTest, IndexSixteenOfSixteenAttachmentsNamesNone) {
    fakegl::script().maxDrawBuffers = 16;
    fakegl::script().maxSamples = 4;
    fakegl::Extensions extensions;
    extensions.framebufferBlit = true;
    extensions.framebufferMultisample = true;
    fakegl::setExtensions(extensions);
    FramebufferObject fbo("rgba=16x16t depth=24t samples=4");
    EXPECT_EQ(printedBy([&] { fbo.initialize(16, 8); }), "");
    ASSERT_EQ(fbo.colorAttachmentCount, 16);
    ASSERT_TRUE(fbo.isMultisampled());
    fbo.beginRendering(false);
    fbo.endRendering(false);

    fakegl::clearLog();
    fbo.resolveColorAttachment(16);
    EXPECT_EQ(fakegl::calls().size(), 0u) << "resolveColorAttachment(16)";
    fbo.bindColorTexture(16);
    EXPECT_EQ(loggedCalls(), bindCalls(fbo, 0)) << "bindColorTexture(16)";
    std::vector<float> pixels(16 * 8 * 4);
    fakegl::clearLog();
    EXPECT_FALSE(fbo.readColorAttachment(16, GL_RGBA, GL_FLOAT, pixels.data()));
    EXPECT_EQ(fakegl::calls().size(), 0u) << "readColorAttachment(16)";

    fakegl::clearLog();
    fbo.bindColorTexture(15);
    EXPECT_EQ(fakegl::countOf("glBlitFramebufferEXT"), 1u);
    EXPECT_EQ(fakegl::argsOf("glBindTexture", 0),
              fakegl::args(fbo.textureTarget, fbo.colorAttachmentIds[15]));
}

// The filters a color token wrote also apply to the depth texture.
TEST_F(FakeGlTest, BindDepthTextureUsesTheObjectsFilters) {
    FramebufferObject fbo("rgba=32t depth=24t");
    fbo.initialize(1024, 768);
    ASSERT_EQ(fbo.minFilter, static_cast<GLenum>(GL_NEAREST));
    fakegl::clearLog();
    fbo.bindDepthTexture();
    EXPECT_EQ(loggedCalls(), bindCalls(fbo, fbo.depthStencilId));
    EXPECT_NE(fbo.depthStencilId, 0u);
}

TEST_F(FakeGlTest, SizeIsTheConstructorsUntilInitializeGivesOne) {
    FramebufferObject fbo("rgba=8t");
    EXPECT_EQ(fbo.width(), 512u);
    EXPECT_EQ(fbo.height(), 512u);
    fbo.initialize(1024, 768);
    EXPECT_EQ(fbo.width(), 1024u);
    EXPECT_EQ(fbo.height(), 768u);
    EXPECT_EQ(fakegl::argsOf("glTexImage2D", 0)[3], 1024.0);
    EXPECT_EQ(fakegl::argsOf("glTexImage2D", 0)[4], 768.0);
}

} // namespace
} // namespace fakegltest
