// Two objects in two real contexts (surfaceless EGL on llvmpipe, no X server): names are per
// context, so object A built in the first context and object B built in the second hold the same
// numbers. Whatever A is asked to do while the second context is current must leave B's objects
// alone; in its own context A deletes its names as before. And in one context: a parse between
// build and teardown changes nothing the teardown deletes.
#define EGL_NO_X11 // keep X11's macros (None, Bool) out of the gtest code below
#include <quorlith/FramebufferObject.h>

#include "EglContext.h"
#include "OwnedNames.h"
#include "StdoutCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using realgl::OwnedNames;

constexpr int width = 32;
constexpr int height = 16;

const std::string foreignContextLine =
    " - called outside the OpenGL context the object was built in; such calls do nothing\n";

class Ownership : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(first.valid());
        ASSERT_TRUE(second.valid());
        ASSERT_TRUE(first.makeCurrent());
        ASSERT_TRUE(testgl::loadGlew());
        ASSERT_TRUE(GLEW_EXT_framebuffer_object);
    }
    // The objects of a test die with its contexts, whatever the test left of them.
    void TearDown() override { testgl::EglContext::releaseCurrent(); }

    testgl::EglContext first;
    testgl::EglContext second;
};

// Clears every color attachment of `object` to `color`, in the current context.
void fill(FramebufferObject& object, float red, float green, float blue) {
    object.beginRendering(false);
    const GLenum buffers[] = {GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT,
                              GL_COLOR_ATTACHMENT2_EXT, GL_COLOR_ATTACHMENT3_EXT};
    glDrawBuffers(object.colorAttachmentCount, buffers);
    glClearColor(red, green, blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    object.endRendering(false);
}

// Whether color attachment 0 of `object` reads back, in the current context, as `color` within
// 0.05 at its corners and its middle.
testing::AssertionResult holds(const FramebufferObject& object, float red, float green,
                               float blue) {
    std::vector<float> pixels(4 * width * height);
    if (!object.readColorAttachment(0, GL_RGBA, GL_FLOAT, pixels.data())) {
        return testing::AssertionFailure() << "the read failed";
    }
    for (const int pixel : {0, width - 1, width * (height / 2) + width / 2, width * height - 1}) {
        const float* rgba = &pixels[4 * static_cast<std::size_t>(pixel)];
        for (const auto& [value, expected] :
             {std::pair{rgba[0], red}, std::pair{rgba[1], green}, std::pair{rgba[2], blue}}) {
            if (value < expected - 0.05f || value > expected + 0.05f) {
                return testing::AssertionFailure() << "pixel " << pixel << " is " << rgba[0] << ", "
                                                   << rgba[1] << ", " << rgba[2];
            }
        }
    }
    return testing::AssertionSuccess();
}

class TwoContexts : public Ownership, public testing::WithParamInterface<const char*> {};

// The destructor of A, run while B's context is current: B's framebuffer, attachments and
// program stay, B still reads back what it holds, and A's names are still there in A's context
// (they go with it).
TEST_P(TwoContexts, DestroyingAnObjectInAnotherContextLeavesThatContextAlone) {
    auto a = std::make_unique<FramebufferObject>(GetParam());
    ASSERT_TRUE(a->initialize(width, height));
    const OwnedNames namesOfA(*a);
    ASSERT_TRUE(second.makeCurrent());
    FramebufferObject b(GetParam());
    ASSERT_TRUE(b.initialize(width, height));
    const OwnedNames namesOfB(b);
    ASSERT_EQ(namesOfB.framebuffer, namesOfA.framebuffer) << "names are per context";
    ASSERT_EQ(namesOfB.colors, namesOfA.colors);
    ASSERT_EQ(namesOfB.depthStencil, namesOfA.depthStencil);
    fill(b, 0.0f, 1.0f, 0.0f);

    std::string printed;
    {
        quorlith::StdoutCapture capture;
        a.reset();
        printed = capture.finish();
    }

    EXPECT_EQ(printed, "ERROR: FramebufferObject::~FramebufferObject" + foreignContextLine);
    EXPECT_EQ(namesOfB.alive(), namesOfB.total());
    EXPECT_TRUE(holds(b, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_TRUE(first.makeCurrent());
    EXPECT_EQ(namesOfA.alive(), namesOfA.total());
}

// The same destructor in A's own context deletes every name of A and none of B's.
TEST_P(TwoContexts, DestroyingAnObjectInItsOwnContextDeletesItsNames) {
    auto a = std::make_unique<FramebufferObject>(GetParam());
    ASSERT_TRUE(a->initialize(width, height));
    const OwnedNames namesOfA(*a);
    ASSERT_TRUE(second.makeCurrent());
    FramebufferObject b(GetParam());
    ASSERT_TRUE(b.initialize(width, height));
    const OwnedNames namesOfB(b);
    ASSERT_TRUE(first.makeCurrent());

    a.reset();

    EXPECT_EQ(namesOfA.alive(), 0);
    for (const GLuint color : namesOfA.colors) {
        EXPECT_FALSE(namesOfA.colorIsTexture ? glIsTexture(color) : glIsRenderbufferEXT(color));
    }
    ASSERT_TRUE(second.makeCurrent());
    EXPECT_EQ(namesOfB.alive(), namesOfB.total());
}

INSTANTIATE_TEST_SUITE_P(Layouts, TwoContexts,
                         testing::Values("rgba=8t depth=24t", "rgba=2x8 depth=24",
                                         "rgba=4x16t depth=24t stencil=t"));

// A, used while another context is current, does nothing there: it neither draws into nor
// reads from B's framebuffer of the same number, nor rebuilds, nor binds, and says so once. A
// context that shares objects with A's counts as another (Mesa shares framebuffer objects too,
// as EXT_framebuffer_object has it; OpenGL 3.0's framebuffers are never shared).
class CallsInAnotherContext : public Ownership, public testing::WithParamInterface<bool> {};

TEST_P(CallsInAnotherContext, DoNothing) {
    const bool sharing = GetParam();
    const testgl::EglContext shared(&first);
    ASSERT_TRUE(shared.valid());
    const testgl::EglContext& other = sharing ? shared : second;

    FramebufferObject a("rgba=8t depth=24t");
    ASSERT_TRUE(a.initialize(width, height));
    fill(a, 0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(other.makeCurrent());
    FramebufferObject b("rgba=8t depth=24t");
    ASSERT_TRUE(b.initialize(width, height));
    if (!sharing) {
        ASSERT_EQ(b.framebufferId, a.framebufferId) << "names are per context";
    }
    fill(b, 0.0f, 1.0f, 0.0f);
    const OwnedNames namesOfB(b);

    std::vector<float> pixels(4 * width * height);
    bool read = true;
    bool rebuilt = true;
    std::string printed;
    {
        quorlith::StdoutCapture capture;
        a.beginRendering(false);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        a.endRendering(false);
        read = a.readColorAttachment(0, GL_RGBA, GL_FLOAT, pixels.data());
        rebuilt = a.reinitialize(width, height, "rgba=2x8 depth=24");
        a.bindColorTexture(0);
        printed = capture.finish();
    }

    EXPECT_FALSE(read);
    EXPECT_FALSE(rebuilt);
    EXPECT_EQ(printed, "ERROR: FramebufferObject::beginRendering" + foreignContextLine);
    GLint binding = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE_ARB, &binding);
    EXPECT_EQ(binding, 0);
    EXPECT_TRUE(holds(b, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(namesOfB.alive(), namesOfB.total());
    ASSERT_TRUE(first.makeCurrent());
    EXPECT_TRUE(a.colorIsTexture) << "the refused rebuild changed the layout";
    EXPECT_TRUE(holds(a, 0.0f, 0.0f, 1.0f));
}

INSTANTIATE_TEST_SUITE_P(Sharing, CallsInAnotherContext, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "SharingContext" : "SeparateContext";
                         });

// A parse between build and teardown, in one context: A is reparsed as the other kind of
// attachment, then torn down. Every name of A's build is gone afterwards, as what it was made as,
// and B, built after A with the kind the parse names, keeps every object although its numbers
// repeat A's (names count per kind).
struct ParseCase {
    const char* built;
    const char* parsed;
    const char* other; // B's layout
    bool byDestructor;
};

std::ostream& operator<<(std::ostream& out, const ParseCase& c) {
    return out << c.built << " parsed as " << c.parsed << (c.byDestructor ? ", destroyed" : "");
}

class ParseBeforeTeardown : public Ownership, public testing::WithParamInterface<ParseCase> {};

bool isKnownAs(GLuint name, bool texture) {
    return texture ? glIsTexture(name) == GL_TRUE : glIsRenderbufferEXT(name) == GL_TRUE;
}

TEST_P(ParseBeforeTeardown, DeletesEveryOldNameAndNoOtherObjects) {
    const ParseCase& c = GetParam();
    auto a = std::make_unique<FramebufferObject>(c.built);
    ASSERT_TRUE(a->initialize(width, height));
    const OwnedNames old(*a);
    FramebufferObject b(c.other);
    ASSERT_TRUE(b.initialize(width, height));
    const OwnedNames namesOfB(b);
    ASSERT_EQ(namesOfB.colors.front(), old.colors.front()) << "the numbers must repeat";
    fill(b, 0.0f, 1.0f, 0.0f);

    a->parseModeString(c.parsed);
    // A name the rebuild makes again is A's new object, not a leftover of the old build.
    std::vector<GLuint> rebuilt;
    if (c.byDestructor) {
        a.reset();
    } else {
        ASSERT_TRUE(a->reinitialize(width, height, c.built));
        const OwnedNames now(*a);
        rebuilt = now.colors;
        rebuilt.push_back(now.depthStencil);
    }
    const auto isRebuilt = [&](GLuint name) {
        return std::find(rebuilt.begin(), rebuilt.end(), name) != rebuilt.end();
    };

    for (const GLuint name : old.colors) {
        EXPECT_TRUE(isRebuilt(name) || !isKnownAs(name, old.colorIsTexture)) << "color " << name;
    }
    EXPECT_TRUE(isRebuilt(old.depthStencil) || !isKnownAs(old.depthStencil, old.depthIsTexture));
    if (c.byDestructor || old.framebuffer != a->framebufferId) {
        EXPECT_FALSE(glIsFramebufferEXT(old.framebuffer));
    }
    EXPECT_EQ(namesOfB.alive(), namesOfB.total());
    EXPECT_TRUE(holds(b, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ParseBeforeTeardown,
    testing::Values(
        ParseCase{"rgba=4x8t depth=24t", "rgba=8 depth=24", "rgba=2x8 depth=24", false},
        ParseCase{"rgba=4x8t depth=24t", "rgba=8 depth=24", "rgba=2x8 depth=24", true},
        ParseCase{"rgba=2x8 depth=24", "rgba=4x8t depth=24t", "rgba=3x8t depth=24t", false},
        ParseCase{"rgba=2x8 depth=24", "rgba=4x8t depth=24t", "rgba=3x8t depth=24t", true}));

// A vouch names the context current when it was made: under a vouch made in the second
// context, A (built in the first) is refused without the window system being asked, and B of
// the same numbers draws and reads back as usual; under a vouch made in A's context, A does.
// A checking build asks as well, and finds each vouch kept.
TEST_F(Ownership, VouchedCallsReachOnlyTheVouchedContextsObjects) {
    FramebufferObject a("rgba=8t depth=24t");
    ASSERT_TRUE(a.initialize(width, height));
    fill(a, 0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(second.makeCurrent());
    FramebufferObject b("rgba=8t depth=24t");
    ASSERT_TRUE(b.initialize(width, height));
    ASSERT_EQ(b.framebufferId, a.framebufferId) << "names are per context";

    std::string printed;
    {
        quorlith::StdoutCapture capture;
        const quorlith::VouchedContext vouch;
        fill(b, 0.0f, 1.0f, 0.0f);
        // Had A's pass gone ahead it would have bound B's framebuffer of the same number.
        a.beginRendering(false);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        a.endRendering(false);
        // That clear went to the surfaceless context's framebuffer, which is no framebuffer.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_FRAMEBUFFER_OPERATION));
        EXPECT_TRUE(holds(b, 0.0f, 1.0f, 0.0f));
        printed = capture.finish();
    }
    EXPECT_EQ(printed, "ERROR: FramebufferObject::beginRendering" + foreignContextLine);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    ASSERT_TRUE(first.makeCurrent());
    {
        quorlith::StdoutCapture capture;
        const quorlith::VouchedContext vouch;
        EXPECT_TRUE(holds(a, 0.0f, 0.0f, 1.0f)); // the red clear never reached it
        fill(a, 1.0f, 1.0f, 0.0f);
        EXPECT_TRUE(holds(a, 1.0f, 1.0f, 0.0f));
        EXPECT_EQ(capture.finish(), "");
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_TRUE(second.makeCurrent());
    EXPECT_TRUE(holds(b, 0.0f, 1.0f, 0.0f));
    b.reset("rgba=8t");
    ASSERT_TRUE(first.makeCurrent());
}

} // namespace
