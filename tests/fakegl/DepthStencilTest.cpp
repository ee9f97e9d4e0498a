// Depth and stencil attachments on the fake GL: the packed depth-stencil format, one object at
// both attachment points, stencil without depth, the status line of each stage, and the
// extension checks that come first.
#include "FakeGlTest.h"

namespace fakegltest {
namespace {

const std::string depthResetWarning =
    "WARNING: reset internal depth attachment format to 24 Bit [GL_DEPTH_STENCIL_EXT], otherwise "
    "stencil attachment won't work!\n";
const std::string stencilWithoutDepthError =
    "ERROR: FBO stencil attachment is currently only supported in combination with a depth "
    "attachment: 24 Bit depth attachment + 8 Bit stencil attachment. See EXT_packed_depth_stencil "
    "specifications for details!\n";

bool isColorPoint(GLenum point) {
    return point >= GL_COLOR_ATTACHMENT0_EXT && point <= GL_COLOR_ATTACHMENT15_EXT;
}

// ---------------------------------------------------------------------------------------------
// The depth object, and the stencil attachment that shares it.

struct DepthCase {
    const char* modeString;
    GLenum internalFormat; // of the depth object, as stored and as left in the member
    bool stencil;          // the depth object is attached at the stencil point too
    std::string printed;
};

std::ostream& operator<<(std::ostream& out, const DepthCase& c) {
    return out << c.modeString;
}

class DepthAttachment : public FakeGlTest, public testing::WithParamInterface<DepthCase> {};

TEST_P(DepthAttachment, IsOneObjectForDepthAndStencil) {
    const DepthCase& c = GetParam();
    FramebufferObject fbo(c.modeString);
    bool result = false;
    EXPECT_EQ(printedBy([&] { result = fbo.initialize(800, 600); }), c.printed);
    EXPECT_TRUE(result);
    EXPECT_EQ(fbo.depthInternalFormat, c.internalFormat);

    // The depth object is attached, by its own kind, at the depth point and, with a stencil
    // attachment, at the stencil point; nothing goes to a color point without color.
    std::vector<Attachment> depthStencil;
    for (const Attachment& a : attachmentsMade()) {
        if (!isColorPoint(a.point)) {
            depthStencil.push_back(a);
        } else {
            EXPECT_TRUE(fbo.hasColor) << a;
        }
    }
    std::vector<Attachment> expected{
        {fbo.depthIsTexture, GL_DEPTH_ATTACHMENT_EXT, fbo.depthStencilId}};
    if (c.stencil) {
        expected.push_back({fbo.depthIsTexture, GL_STENCIL_ATTACHMENT_EXT, fbo.depthStencilId});
    }
    EXPECT_EQ(depthStencil, expected);

    // Its storage is given once per attachment point, always with the depth members.
    const std::size_t points = c.stencil ? 2 : 1;
    if (fbo.depthIsTexture) {
        std::vector<fakegl::Call> images = fakegl::callsNamed("glTexImage2D");
        ASSERT_GE(images.size(), points);
        for (std::size_t i = images.size() - points; i < images.size(); ++i) {
            EXPECT_EQ(images[i].args, fakegl::args(fbo.textureTarget, 0, c.internalFormat, 800, 600,
                                                   0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, 0));
        }
        EXPECT_EQ(fakegl::countOf("glGenTextures"), (fbo.hasColor ? 1u : 0u) + 1u);
        EXPECT_EQ(fakegl::countOf("glRenderbufferStorageEXT"), 0u);
    } else {
        std::vector<fakegl::Call> storages = fakegl::callsNamed("glRenderbufferStorageEXT");
        ASSERT_GE(storages.size(), points);
        for (std::size_t i = storages.size() - points; i < storages.size(); ++i) {
            EXPECT_EQ(storages[i].args,
                      fakegl::args(GL_RENDERBUFFER_EXT, c.internalFormat, 800, 600));
        }
        EXPECT_EQ(fakegl::countOf("glGenRenderbuffersEXT"), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DepthAttachment,
    testing::Values(
        DepthCase{"depth=16t", GL_DEPTH_COMPONENT16, false, ""},
        DepthCase{"depth=32", GL_DEPTH_COMPONENT32, false, ""},
        DepthCase{"depth=24t stencil=t", GL_DEPTH_STENCIL_EXT, true, ""},
        DepthCase{"depth=16t stencil=t", GL_DEPTH_STENCIL_EXT, true, depthResetWarning},
        DepthCase{"depth=32 stencil", GL_DEPTH_STENCIL_EXT, true, depthResetWarning},
        DepthCase{"depth=24 stencil", GL_DEPTH_STENCIL_EXT, true, ""},
        // Of different kinds, the stencil point still gets the depth object as what it is.
        DepthCase{"rgba=8t depth=24t stencil", GL_DEPTH_STENCIL_EXT, true, ""},
        DepthCase{"rgba=8t depth=24 stencil=t", GL_DEPTH_STENCIL_EXT, true, ""}));

TEST_F(FakeGlTest, StencilWithoutDepthAttachesNothingAndStillChecks) {
    fakegl::script().statuses = {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT};
    FramebufferObject fbo("stencil=t");
    bool result = false;
    EXPECT_EQ(printedBy([&] { result = fbo.initialize(64, 64); }),
              stencilWithoutDepthError +
                  "FramebufferObject ERROR: GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT\n");
    EXPECT_TRUE(result);
    EXPECT_TRUE(fbo.initialized);
    EXPECT_TRUE(attachmentsMade().empty());
    EXPECT_EQ(fakegl::countOf("glCheckFramebufferStatusEXT"), 1u);
    EXPECT_EQ(fakegl::countOf("glTexImage2D") + fakegl::countOf("glRenderbufferStorageEXT"), 0u);
}

// ---------------------------------------------------------------------------------------------
// Each stage checks the status once and names an incomplete one.

TEST_F(FakeGlTest, EachIncompleteStagePrintsItsLine) {
    fakegl::script().statuses = {GL_FRAMEBUFFER_COMPLETE_EXT,
                                 GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT,
                                 GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT};
    FramebufferObject fbo("rgba=8 depth=24t stencil=t");
    bool result = false;
    EXPECT_EQ(printedBy([&] { result = fbo.initialize(64, 64); }),
              "FramebufferObject ERROR: GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT\n"
              "FramebufferObject ERROR: GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT\n");
    EXPECT_TRUE(result);
    EXPECT_TRUE(fbo.initialized);
    EXPECT_EQ(fakegl::countOf("glCheckFramebufferStatusEXT"), 3u);
}

// The build is bracketed: texture state pushed before the framebuffer is made, the window's
// framebuffer bound again and the state popped at the end.
TEST_F(FakeGlTest, BuildIsBracketedByTextureStateAndTheWindowFramebuffer) {
    FramebufferObject fbo("rgba=2x8t depth=24t stencil=t");
    fbo.initialize(64, 64);
    EXPECT_EQ(argumentColumn("glPushAttrib", 0), std::vector<GLenum>{GL_TEXTURE_BIT});
    EXPECT_LT(fakegl::positionOf("glPushAttrib", 0), fakegl::positionOf("glGenFramebuffersEXT", 0));
    const std::vector<NamedCall> logged = loggedCalls();
    ASSERT_GE(logged.size(), 2u);
    EXPECT_EQ(logged[logged.size() - 2], call("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, 0));
    EXPECT_EQ(logged.back(), call("glPopAttrib"));
    EXPECT_EQ(argumentColumn("glBindFramebufferEXT", 1),
              (std::vector<GLenum>{fbo.framebufferId, 0}));
}

// ---------------------------------------------------------------------------------------------
// Extensions: only a missing EXT_framebuffer_object stops the build.

// The extensions the check reports, in the order it reports them. The fake's own Extensions
// holds others too, in an order of its own, so a case names these and leaves those as they are.
struct Reported {
    bool framebufferObject;
    bool packedDepthStencil;
    bool multiDrawArrays;
    bool textureRectangle = true;
    bool fragmentProgram = true;
};

struct ExtensionCase {
    const char* description;
    Reported extensions;
    std::string printed;
    bool builds;
};

fakegl::Extensions withReported(const Reported& reported) {
    fakegl::Extensions extensions;
    extensions.framebufferObject = reported.framebufferObject;
    extensions.packedDepthStencil = reported.packedDepthStencil;
    extensions.multiDrawArrays = reported.multiDrawArrays;
    extensions.textureRectangle = reported.textureRectangle;
    extensions.fragmentProgram = reported.fragmentProgram;
    return extensions;
}

std::ostream& operator<<(std::ostream& out, const ExtensionCase& c) {
    return out << c.description;
}

const std::string noFramebufferObject =
    "ERROR: FramebufferObject - GL_EXT_framebuffer_object not supported!\n";
const std::string noPackedDepthStencil =
    "ERROR: FramebufferObject - GL_EXT_packed_depth_stencil not supported!\n";
const std::string noMultiDrawArrays =
    "ERROR: FramebufferObject - GLEW_EXT_multi_draw_arrays not supported!\n";
const std::string noTextureRectangle =
    "ERROR: FramebufferObject - GL_ARB_texture_rectangle not supported!\n";
const std::string noFragmentProgram =
    "ERROR: FramebufferObject - GL_ARB_fragment_program not supported!\n";

class ExtensionCheck : public FakeGlTest, public testing::WithParamInterface<ExtensionCase> {};

TEST_P(ExtensionCheck, PrintsEachMissingExtensionInOrder) {
    const ExtensionCase& c = GetParam();
    fakegl::setExtensions(withReported(c.extensions));
    bool result = !c.builds;
    {
        FramebufferObject fbo("rgba=4x16t depth=24t stencil=t");
        EXPECT_EQ(printedBy([&] { result = fbo.initialize(640, 480); }), c.printed);
        EXPECT_EQ(result, c.builds);
        EXPECT_EQ(fbo.initialized, c.builds);
        EXPECT_EQ(fbo.passThroughProgramCreated, c.builds);
        EXPECT_EQ(fbo.width(), 640u);
    }
    if (c.builds) {
        EXPECT_EQ(fakegl::countOf("glGenFramebuffersEXT"), 1u);
        EXPECT_EQ(fakegl::countOf("glGenTextures"), 5u);
        EXPECT_EQ(fakegl::countOf("glDeleteFramebuffersEXT"), 1u);
    } else {
        // Not one call but the version query that tells the kind of context (a 2.1 here): the
        // extension's entry points would be null, and the destructor of an object that built
        // nothing has nothing to delete.
        EXPECT_EQ(loggedCalls(), std::vector<NamedCall>{call("glGetString", GL_VERSION)});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Missing, ExtensionCheck,
    testing::Values(
        ExtensionCase{"all present", {true, true, true}, "", true},
        ExtensionCase{"no framebuffer object", {false, true, true}, noFramebufferObject, false},
        ExtensionCase{"none",
                      {false, false, false, false, false},
                      noFramebufferObject + noPackedDepthStencil + noMultiDrawArrays +
                          noTextureRectangle + noFragmentProgram,
                      false},
        ExtensionCase{"no packed depth stencil", {true, false, true}, noPackedDepthStencil, true},
        ExtensionCase{"no multi draw arrays", {true, true, false}, noMultiDrawArrays, true},
        ExtensionCase{"neither packed depth stencil nor multi draw arrays",
                      {true, false, false},
                      noPackedDepthStencil + noMultiDrawArrays,
                      true},
        // Reported, but the build goes on: the GL decides what it can make without them.
        ExtensionCase{
            "no texture rectangle", {true, true, true, false, true}, noTextureRectangle, true},
        ExtensionCase{
            "no fragment program", {true, true, true, true, false}, noFragmentProgram, true},
        ExtensionCase{"no multi draw arrays, texture rectangle or fragment program",
                      {true, true, false, false, false},
                      noMultiDrawArrays + noTextureRectangle + noFragmentProgram,
                      true}));

} // namespace
} // namespace fakegltest
