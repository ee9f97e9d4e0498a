// resize on the fake GL: every image specified again with the formats the build settled on and
// no name made or deleted, nothing at the current size, the refusals and their lines, and the
// bindings put back.
#include "FakeGlTest.h"

#include <memory>

namespace fakegltest {
namespace {

constexpr int width = 64;
constexpr int height = 32;
constexpr int newWidth = 100;
constexpr int newHeight = 70;

// One image upload (glTexImage*, glRenderbufferStorage*) as the log shows it: the object bound at the time, its internal
// format, size and samples (0 for a texture or a single-sample renderbuffer).
struct Specified {
    GLuint name;
    GLenum internalFormat;
    int width;
    int height;
    int samples;
    bool operator==(const Specified& other) const {
        return name == other.name && internalFormat == other.internalFormat &&
               width == other.width && height == other.height && samples == other.samples;
    }
};

std::ostream& operator<<(std::ostream& out, const Specified& s) {
    return out << s.name << ": 0x" << std::hex << s.internalFormat << std::dec << " " << s.width
               << " x " << s.height << ", " << s.samples << " samples";
}

std::vector<Specified> imagesSpecified() {
    std::vector<Specified> made;
    GLuint texture = 0;
    GLuint renderbuffer = 0;
    for (const fakegl::Call& call : fakegl::calls()) {
        const auto arg = [&](std::size_t i) { return static_cast<int>(call.args[i]); };
        if (call.name == "glBindTexture") {
            texture = static_cast<GLuint>(call.args[1]);
        } else if (call.name == "glBindRenderbufferEXT") {
            renderbuffer = static_cast<GLuint>(call.args[1]);
        } else if (call.name == "glTexImage2D") {
            made.push_back({texture, static_cast<GLenum>(arg(2)), arg(3), arg(4), 0});
        } else if (call.name == "glRenderbufferStorageEXT") {
            made.push_back({renderbuffer, static_cast<GLenum>(arg(1)), arg(2), arg(3), 0});
        } else if (call.name == "glRenderbufferStorageMultisampleEXT") {
            made.push_back({renderbuffer, static_cast<GLenum>(arg(2)), arg(3), arg(4), arg(1)});
        }
    }
    return made;
}

// The calls that would give the object other names or other attachments.
std::size_t nameAndAttachmentCalls() {
    std::size_t count = 0;
    for (const char* name :
         {"glGenTextures", "glDeleteTextures", "glGenRenderbuffersEXT", "glDeleteRenderbuffersEXT",
          "glGenFramebuffersEXT", "glDeleteFramebuffersEXT", "glFramebufferTexture2DEXT",
          "glFramebufferRenderbufferEXT"}) {
        count += fakegl::countOf(name);
    }
    return count;
}

class Resize : public FakeGlTest {
  protected:
    void SetUp() override {
        FakeGlTest::SetUp();
        fakegl::Extensions extensions;
        extensions.framebufferMultisample = true;
        extensions.framebufferBlit = true;
        fakegl::setExtensions(extensions);
    }
    void build(const char* modeString) {
        fbo = std::make_unique<FramebufferObject>(modeString);
        EXPECT_EQ(printedBy([&] { fbo->initialize(width, height); }), "");
        fakegl::clearLog();
    }
    std::unique_ptr<FramebufferObject> fbo;
};

TEST_F(Resize, SpecifiesEveryImageAgainWithTheBuildsFormatsAndKeepsEveryName) {
    // Half float is refused, so the textures settle on the NV format, and the multisample
    // renderbuffers take it too: a resize must not go back to the format first asked for.
    fakegl::script().rejectedFormats = {GL_RGBA16F_ARB};
    build("rgba=2x16t depth=24t stencil=t samples=4");
    ASSERT_TRUE(fbo->isMultisampled());
    const FramebufferObject& o = *fbo;

    EXPECT_EQ(printedBy([&] { EXPECT_TRUE(fbo->resize(newWidth, newHeight)); }), "");

    const GLenum nv = GL_FLOAT_RGBA16_NV;
    const GLenum depthStencil = GL_DEPTH_STENCIL_EXT;
    EXPECT_EQ(imagesSpecified(),
              (std::vector<Specified>{
                  {o.colorAttachmentIds[0], nv, newWidth, newHeight, 0},
                  {o.colorAttachmentIds[1], nv, newWidth, newHeight, 0},
                  {o.depthStencilId, depthStencil, newWidth, newHeight, 0},
                  {o.multisampleColorIds[0], nv, newWidth, newHeight, 4},
                  {o.multisampleColorIds[1], nv, newWidth, newHeight, 4},
                  {o.multisampleDepthStencilId, depthStencil, newWidth, newHeight, 4},
              }));
    EXPECT_EQ(nameAndAttachmentCalls(), 0u);
    EXPECT_EQ(fbo->width(), static_cast<std::uint32_t>(newWidth));
    EXPECT_EQ(fbo->height(), static_cast<std::uint32_t>(newHeight));
    EXPECT_TRUE(fbo->isComplete());
}

TEST_F(Resize, RenderbufferLayoutsSpecifyTheirStorageAgain) {
    build("rgb=8 depth=16");
    EXPECT_TRUE(fbo->resize(newWidth, newHeight));
    EXPECT_EQ(imagesSpecified(),
              (std::vector<Specified>{
                  {fbo->colorAttachmentIds[0], GL_RGB, newWidth, newHeight, 0},
                  {fbo->depthStencilId, GL_DEPTH_COMPONENT16, newWidth, newHeight, 0},
              }));
    EXPECT_EQ(nameAndAttachmentCalls(), 0u);
}

// The build's format is kept even when a parse has changed the configuration since.
TEST_F(Resize, KeepsTheLayoutBuiltWhateverAParseSaidSince) {
    build("rgba=8t");
    fbo->parseModeString("rgb=32 depth=24");
    EXPECT_TRUE(fbo->resize(newWidth, newHeight));
    EXPECT_EQ(imagesSpecified(), (std::vector<Specified>{{fbo->colorAttachmentIds[0], GL_RGBA8,
                                                          newWidth, newHeight, 0}}));
}

TEST_F(Resize, AtTheCurrentSizeMakesNoCall) {
    build("rgba=4x8t depth=24t stencil=t samples=4");
    EXPECT_EQ(printedBy([&] { EXPECT_TRUE(fbo->resize(width, height)); }), "");
    EXPECT_TRUE(fakegl::calls().empty());
}

TEST_F(Resize, PutsTheCallersBindingsBack) {
    build("rgba=8 depth=24t samples=4");
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, 41);
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, 42);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 43);
    fakegl::clearLog();
    EXPECT_TRUE(fbo->resize(newWidth, newHeight));
    EXPECT_EQ(fakegl::readFramebuffer(), 41u);
    EXPECT_EQ(fakegl::drawFramebuffer(), 42u);
    EXPECT_EQ(fakegl::callsNamed("glBindRenderbufferEXT").back().args,
              fakegl::args(GL_RENDERBUFFER_EXT, 43));
    // The compatibility path keeps the texture state on the attribute stack.
    EXPECT_EQ(fakegl::countOf("glPushAttrib"), 1u);
    EXPECT_EQ(fakegl::countOf("glPopAttrib"), 1u);
    EXPECT_LT(fakegl::positionOf("glTexImage2D", 0), fakegl::positionOf("glPopAttrib", 0));
    EXPECT_EQ(fakegl::countOf("glViewport"), 0u);
}

TEST_F(Resize, OnAnObjectNotBuiltDoesNothing) {
    FramebufferObject unbuilt("rgba=8t");
    EXPECT_EQ(printedBy([&] { EXPECT_FALSE(unbuilt.resize(newWidth, newHeight)); }), "");
    EXPECT_TRUE(fakegl::calls().empty());
    EXPECT_EQ(unbuilt.width(), 512u);
}

// ---------------------------------------------------------------------------------------------
// Refusals: one line, false, and nothing specified or changed.

struct RefusalCase {
    const char* modeString;
    int width;
    int height;
    const char* line;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
    return out << c.modeString << " to " << c.width << " x " << c.height;
}

class Refusal : public Resize, public testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, PrintsOneLineAndChangesNothing) {
    const RefusalCase& c = GetParam();
    // Different limits per kind, so that each case shows which limit was applied.
    fakegl::script().maxTextureSize = 4000;
    fakegl::script().maxRectangleTextureSize = 3000;
    fakegl::script().maxRenderbufferSize = 2000;
    build(c.modeString);
    const GLuint color = fbo->colorAttachmentIds[0];

    EXPECT_EQ(printedBy([&] { EXPECT_FALSE(fbo->resize(c.width, c.height)); }), c.line);
    EXPECT_TRUE(imagesSpecified().empty());
    EXPECT_EQ(nameAndAttachmentCalls(), 0u);
    EXPECT_EQ(fbo->width(), static_cast<std::uint32_t>(width));
    EXPECT_EQ(fbo->height(), static_cast<std::uint32_t>(height));
    EXPECT_EQ(fbo->colorAttachmentIds[0], color);
}

#define NO_SIZE(w, h)                                                                              \
    "ERROR: FramebufferObject::resize - " #w " x " #h " is no size: width and height start at "    \
    "1; nothing changed\n"
#define TOO_LARGE(w, h, limit)                                                                     \
    "ERROR: FramebufferObject::resize - " #w " x " #h " is larger than this GL makes these "       \
    "attachments (" #limit " x " #limit " at most); nothing changed\n"

INSTANTIATE_TEST_SUITE_P(
    Sizes, Refusal,
    testing::Values(RefusalCase{"rgba=8t", 0, 10, NO_SIZE(0, 10)},
                    RefusalCase{"rgba=8t", 10, 0, NO_SIZE(10, 0)},
                    RefusalCase{"rgba=8t", -5, 10, NO_SIZE(-5, 10)},
                    RefusalCase{"rgba=8t", 10, -2147483647, NO_SIZE(10, -2147483647)},
                    RefusalCase{"rgba=8t", 3001, 10, TOO_LARGE(3001, 10, 3000)},
                    RefusalCase{"rgba=8t", 10, 3001, TOO_LARGE(10, 3001, 3000)},
                    RefusalCase{"rgba=8t target=2d", 4001, 10, TOO_LARGE(4001, 10, 4000)},
                    RefusalCase{"rgba=8", 2001, 10, TOO_LARGE(2001, 10, 2000)},
                    // One renderbuffer among textures brings its own limit.
                    RefusalCase{"rgba=8t depth=24", 10, 2001, TOO_LARGE(10, 2001, 2000)},
                    RefusalCase{"rgba=8t samples=4", 2001, 10, TOO_LARGE(2001, 10, 2000)}));

// The limits themselves are sizes the GL makes.
TEST_F(Resize, AcceptsTheLimitItself) {
    fakegl::script().maxRectangleTextureSize = 3000;
    build("rgba=8t depth=24t");
    EXPECT_EQ(printedBy([&] { EXPECT_TRUE(fbo->resize(3000, 1)); }), "");
    EXPECT_EQ(imagesSpecified().size(), 2u);
}

} // namespace
} // namespace fakegltest
