// The class's console lines by id: each build records the ids of the lines it printed, in order,
// while the text stays what it always was; and reset(), which deletes what the object owns as
// the destructor would and leaves a new object behind.
#include "FakeGlTest.h"

#include <algorithm>
#include <cstdio>

namespace fakegltest {
namespace {

using quorlith::Message;

// One build and the ids it must record. The script sets up the fake GL before the object exists,
// and expected lists the ids in print order, an empty list meaning a silent build.
struct MessageCase {
    const char* name;
    const char* modeString;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*script)();
    std::vector<Message> expected;
};

// GoogleTest uses this to print the parameter, so a failing case shows its name instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const MessageCase& c) {
    return out << c.name;
}

class BuildMessages : public FakeGlTest, public testing::WithParamInterface<MessageCase> {};

// The ids recorded are exactly the lines printed: the lines, rebuilt from the table in the
// recorded order, are the output byte for byte wherever a line has no argument.
TEST_P(BuildMessages, RecordsTheIdOfEveryLinePrinted) {
    // Runs before the object is constructed and built, so that the build already meets the
    // scripted extensions, limits and errors.
    GetParam().script();
    FramebufferObject fbo(GetParam().modeString);
    const std::string printed = printedBy([&] { fbo.initialize(64, 64); });
    EXPECT_EQ(fbo.latestBuildMessages(), GetParam().expected) << printed;
    // Offset in the output where the next recorded line must start. A quiet build never enters the
    // loop, so it stays 0 and the last check demands empty output.
    std::size_t at = 0;
    for (const Message id : fbo.latestBuildMessages()) {
        const std::string format = quorlith::messageFormat(id);
        // A line with an argument is compared only up to its first '%'. Without one, find returns
        // npos and substr keeps the whole format, newline included.
        const std::string fixedPart = format.substr(0, format.find('%'));
        const std::size_t found = printed.find(fixedPart, at);
        // The text must be found exactly at the offset, not further on: a line printed but not
        // recorded would push the match past it.
        EXPECT_EQ(found, at) << format << " in\n" << printed;
        // Moves past the newline, which also skips an argument whose printed length is not known
        // here. With no newline left, npos + 1 wraps to 0 and the size check below fails for any
        // output.
        at = printed.find('\n', at) + 1;
        EXPECT_TRUE(fbo.printedInLatestBuild(id));
    }
    // Catches lines printed after the last recorded one.
    EXPECT_EQ(at, printed.size()) << printed;
}

// Because the lists are compared in order, a case with two ids also fixes which line is printed
// first.
INSTANTIATE_TEST_SUITE_P(
    Builds, BuildMessages,
    testing::Values(
        MessageCase{"quiet", "rgba=4x8t depth=24t stencil=t", [] {}, {}},
        MessageCase{"extensions",
                    "rgba=8t",
                    [] {
                        // Only these two are taken away from the defaults. The mode string asks
                        // for neither depth nor stencil, yet both lines are expected: the report
                        // does not depend on the layout.
                        fakegl::Extensions extensions;
                        extensions.packedDepthStencil = false;
                        extensions.textureRectangle = false;
                        fakegl::setExtensions(extensions);
                    },
                    {Message::missingPackedDepthStencil, Message::missingTextureRectangle}},
        MessageCase{"no framebuffer objects",
                    "rgba=8t",
                    [] {
                        fakegl::Extensions extensions;
                        extensions.framebufferObject = false;
                        fakegl::setExtensions(extensions);
                    },
                    {Message::missingFramebufferObject}},
        MessageCase{"draw buffers and a 16-bit depth with stencil",
                    "rgba=4x8t depth=16t stencil=t",
                    [] { fakegl::script().maxDrawBuffers = 2; },
                    {Message::drawBufferLimit, Message::depthResetForStencil}},
        MessageCase{"stencil alone and its status",
                    "stencil=t",
                    [] { fakegl::script().statuses = {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT}; },
                    {Message::stencilWithoutDepth, Message::framebufferStatus}},
        MessageCase{"a refused float format",
                    "rgba=16t",
                    [] {
                        // Both formats have to be refused. With only the first one gone, the build
                        // falls back to the second and prints nothing.
                        fakegl::script().rejectedFormats = {GL_RGBA16F_ARB, GL_FLOAT_RGBA16_NV};
                    },
                    {Message::framebufferStatus}},
        MessageCase{"samples without the extensions",
                    "rgba=8t samples=4",
                    [] {},
                    {Message::missingFramebufferMultisample, Message::missingFramebufferBlit}},
        MessageCase{"too many samples",
                    "rgba=8t samples=16",
                    [] {
                        // Both extensions must be present for the request to reach the limit
                        // check; otherwise the build prints the two missing-extension lines of the
                        // case above. The default limit is four, so 16 is too many.
                        fakegl::Extensions extensions;
                        extensions.framebufferMultisample = true;
                        extensions.framebufferBlit = true;
                        fakegl::setExtensions(extensions);
                    },
                    {Message::sampleLimit}},
        MessageCase{"a GL error after a further attachment",
                    "rgba=2x8t",
                    [] { fakegl::script().errors = {GL_INVALID_OPERATION}; },
                    {Message::glErrorAfterBuild}}));

TEST_F(FakeGlTest, EachBuildStartsAFreshRecordAndReinitializeIsABuild) {
    FramebufferObject fbo("stencil");
    printedBy([&] { fbo.initialize(8, 8); });
    EXPECT_TRUE(fbo.printedInLatestBuild(Message::stencilWithoutDepth));
    printedBy([&] { fbo.reinitialize(8, 8, "rgba=8t depth=16 stencil"); });
    // Comparing the whole list shows that the first build's stencilWithoutDepth is gone, not
    // merely that the new id was added.
    EXPECT_EQ(fbo.latestBuildMessages(), std::vector<Message>{Message::depthResetForStencil});
    printedBy([&] { fbo.reinitialize(8, 8, "rgba=8t"); });
    EXPECT_TRUE(fbo.latestBuildMessages().empty());
    // A build of another object records into its own list only.
    FramebufferObject other("stencil");
    printedBy([&] { other.initialize(8, 8); });
    EXPECT_TRUE(fbo.latestBuildMessages().empty());
    EXPECT_EQ(other.latestBuildMessages().size(), 1u);
}

TEST_F(FakeGlTest, ACallFromAnotherContextIsRecordedByItsId) {
    FramebufferObject fbo("rgba=8t");
    printedBy([&] { fbo.initialize(8, 8); });
    fakegl::script().glxContext = 2;
    // The object was built under another context number, so this call is refused, but its line is
    // still recorded.
    EXPECT_EQ(printedBy([&] { fbo.reinitialize(8, 8, "rgba=16t"); }),
              "ERROR: FramebufferObject::reinitialize - called outside the OpenGL context the "
              "object was built in; such calls do nothing\n");
    EXPECT_EQ(fbo.latestBuildMessages(), std::vector<Message>{Message::outsideOwnContext});
    // Set back before fbo goes out of scope, so that its destructor runs in the context the object
    // was built in.
    fakegl::script().glxContext = 1;
}

// ---------------------------------------------------------------------------------------------
// reset()

TEST_F(FakeGlTest, ResetDeletesWhatTheObjectOwnsAndStartsAgain) {
    FramebufferObject fbo("rgba=4x16t depth=24t stencil=t");
    printedBy([&] { fbo.initialize(64, 32); });
    ASSERT_TRUE(fbo.initialized);
    ASSERT_TRUE(fbo.passThroughProgramCreated);
    // The names are copied now because reset() zeroes the object's own fields.
    const GLuint framebuffer = fbo.framebufferId;
    const std::vector<GLuint> colors(fbo.colorAttachmentIds, fbo.colorAttachmentIds + 4);
    const GLuint depth = fbo.depthStencilId;
    const GLuint program = fbo.passThroughProgramId;
    // From here the log holds only what reset() calls.
    fakegl::clearLog();

    EXPECT_EQ(printedBy([&] { fbo.reset("rgba=8t"); }), "");

    std::vector<GLuint> deletedTextures;
    for (const fakegl::Call& call : fakegl::callsNamed("glDeleteTextures")) {
        // The first argument is the count, so the names start at the second. Joining them makes
        // the check independent of how many calls share the five names, but not of their order:
        // four colors, then depth.
        deletedTextures.insert(deletedTextures.end(), call.args.begin() + 1, call.args.end());
    }
    std::vector<GLuint> expectedTextures = colors;
    expectedTextures.push_back(depth);
    EXPECT_EQ(deletedTextures, expectedTextures);
    EXPECT_EQ(argumentColumn("glDeleteFramebuffersEXT", 1), std::vector<GLenum>{framebuffer});
    EXPECT_EQ(argumentColumn("glDeleteProgramsARB", 1), std::vector<GLenum>{program});

    // A new object, as constructed from the string: nothing built, nothing owned.
    const FramebufferObject fresh("rgba=8t");
    EXPECT_FALSE(fbo.initialized);
    EXPECT_FALSE(fbo.passThroughProgramCreated);
    EXPECT_EQ(fbo.passThroughProgramId, 0u);
    EXPECT_EQ(fbo.framebufferId, 0u);
    EXPECT_EQ(fbo.depthStencilId, 0u);
    EXPECT_EQ(fbo.colorAttachmentCount, 1);
    // The size is the unbuilt object's 512 again, not the 64 by 32 of the build.
    EXPECT_EQ(fbo.width(), 512u);
    EXPECT_EQ(fbo.height(), 512u);
    EXPECT_EQ(fbo.status(), 0u);
    EXPECT_FALSE(fbo.usesCoreProfile());
    EXPECT_EQ(fbo.layout(), fresh.layout());
    EXPECT_EQ(fbo.describe(), "rgba=8t");

    // It builds like a new object, the pass-through program too, and its destructor deletes
    // only what the new build made.
    fakegl::clearLog();
    printedBy([&] { fbo.initialize(16, 16); });
    // The program is generated anew, so the old one is not taken as still existing.
    EXPECT_EQ(fakegl::countOf("glGenProgramsARB"), 1u);
}

TEST_F(FakeGlTest, ResetOfAnObjectNeverBuiltMakesNoGlCall) {
    FramebufferObject fbo("rgba=4x8t depth=24t stencil=t");
    fbo.reset("depth=16");
    EXPECT_TRUE(fakegl::calls().empty());
    EXPECT_FALSE(fbo.hasColor);
    // The count stays 1 even for a layout without color, so hasColor has to be asked first.
    EXPECT_EQ(fbo.colorAttachmentCount, 1);
    EXPECT_EQ(fbo.depthInternalFormat, GLenum{GL_DEPTH_COMPONENT16});
}

TEST_F(FakeGlTest, ResetOutsideItsContextDeletesNothingAndStillStartsAgain) {
    FramebufferObject fbo("rgba=8t");
    printedBy([&] { fbo.initialize(8, 8); });
    fakegl::clearLog();
    fakegl::script().glxContext = 2;
    EXPECT_EQ(printedBy([&] { fbo.reset("rgba=16t"); }),
              "ERROR: FramebufferObject::reset - called outside the OpenGL context the object "
              "was built in; such calls do nothing\n");
    EXPECT_EQ(fakegl::countOf("glDeleteTextures"), 0u);
    EXPECT_EQ(fakegl::countOf("glDeleteFramebuffersEXT"), 0u);
    EXPECT_FALSE(fbo.initialized);
    // The new mode string is in force although nothing was deleted.
    EXPECT_EQ(fbo.colorFormatClass, 4);
    // With no context current at all it is silent, as the destructor is.
    FramebufferObject other("rgba=8t");
    fakegl::script().glxContext = 1;
    printedBy([&] { other.initialize(8, 8); });
    // Zero stands for no current context, unlike 2 above, which is a foreign one and gets the
    // error line.
    fakegl::script().glxContext = 0;
    fakegl::clearLog();
    EXPECT_EQ(printedBy([&] { other.reset(nullptr); }), "");
    EXPECT_TRUE(fakegl::calls().empty());
    // Both objects are destroyed with a context current again.
    fakegl::script().glxContext = 1;
}

} // namespace
} // namespace fakegltest
