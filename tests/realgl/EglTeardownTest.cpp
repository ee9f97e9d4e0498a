// The class under a headless context: Mesa's surfaceless EGL platform, no window and no X
// server, as a program that renders offscreen makes it. GLX knows nothing of this context, so
// the destructor must ask EGL whether one is current before it frees (or skips freeing) names.
#define EGL_NO_X11 // keep X11's macros (None, Bool) out of the gtest code below
#include <quorlith/FramebufferObject.h>

#include "EglContext.h"
#include "OwnedNames.h"

#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// From <GL/glx.h>, which would bring X11's macros; the context type is opaque.
extern "C" struct __GLXcontextRec* glXGetCurrentContext();

namespace {

using realgl::OwnedNames;

class EglTeardownTest : public testing::Test {
  protected:
    // One surfaceless compatibility context for the whole suite, made current here and left
    // current between tests.
    static void SetUpTestSuite() {
        context = std::make_unique<testgl::EglContext>();
        ASSERT_TRUE(context->valid());
        ASSERT_TRUE(context->makeCurrent());
        ASSERT_TRUE(testgl::loadGlew());
        ASSERT_TRUE(GLEW_EXT_framebuffer_object);
    }

    static void TearDownTestSuite() { context.reset(); }

    void SetUp() override {
        ASSERT_TRUE(makeCurrent());
        // What makes this suite worth having: only EGL can say that a context is current.
        ASSERT_EQ(glXGetCurrentContext(), nullptr);
    }

    static bool makeCurrent() { return context->makeCurrent(); }

    static std::unique_ptr<testgl::EglContext> context;
};

std::unique_ptr<testgl::EglContext> EglTeardownTest::context;

const char* const layouts[] = {"rgba=4x8t depth=24t stencil=t", "rgba=2x16 depth=24"};

TEST_F(EglTeardownTest, DestructorFreesEveryNameWhileTheContextIsCurrent) {
    for (const char* layout : layouts) {
        SCOPED_TRACE(layout);
        auto object = std::make_unique<FramebufferObject>(layout);
        ASSERT_TRUE(object->initialize(64, 32));
        EXPECT_TRUE(object->isComplete());
        const OwnedNames names(*object);
        ASSERT_EQ(names.alive(), names.total());

        object.reset();

        EXPECT_EQ(names.alive(), 0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// With the context released the names cannot be freed, and no GL call may be made: once the
// context is current again they are all still there.
TEST_F(EglTeardownTest, DestructorWithNoContextCurrentLeavesTheNamesAlone) {
    auto object = std::make_unique<FramebufferObject>(layouts[0]);
    ASSERT_TRUE(object->initialize(64, 32));
    const OwnedNames names(*object);

    ASSERT_TRUE(testgl::EglContext::releaseCurrent());
    ASSERT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    object.reset();
    ASSERT_TRUE(makeCurrent());

    EXPECT_EQ(names.alive(), names.total());
    glDeleteFramebuffersEXT(1, &names.framebuffer);
    for (const GLuint color : names.colors) {
        glDeleteTextures(1, &color);
    }
    glDeleteTextures(1, &names.depthStencil);
    glDeleteProgramsARB(1, &names.program);
}

// Reading back where the caller's framebuffer is the surfaceless context's empty default one.
TEST_F(EglTeardownTest, AttachmentsReadBackWithoutAWindow) {
    FramebufferObject object("rgba=32t");
    ASSERT_TRUE(object.initialize(8, 4));
    object.beginRendering(false);
    glClearColor(0.5f, 1.5f, -0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    object.endRendering(false);

    std::vector<float> pixels(4 * object.width() * object.height());
    ASSERT_TRUE(object.readColorAttachment(0, GL_RGBA, GL_FLOAT, pixels.data()));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FLOAT_EQ(pixels[0], 0.5f);
    EXPECT_FLOAT_EQ(pixels[pixels.size() - 3], 1.5f);
    EXPECT_FLOAT_EQ(pixels[pixels.size() - 2], -0.25f);
    GLint binding = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &binding);
    EXPECT_EQ(binding, 0);
}

} // namespace
