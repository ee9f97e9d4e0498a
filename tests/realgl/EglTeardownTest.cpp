// The class under a headless context: Mesa's surfaceless EGL platform, no window and no X
// server, as a program that renders offscreen makes it. GLX knows nothing of this context, so
// the destructor must ask EGL whether one is current before it frees (or skips freeing) names.
#define EGL_NO_X11 // keep X11's macros (None, Bool) out of the gtest code below
#include <quorlith/FramebufferObject.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// From <GL/glx.h>, which would bring X11's macros; the context type is opaque.
extern "C" struct __GLXcontextRec* glXGetCurrentContext();

namespace {

class EglTeardownTest : public testing::Test {
  protected:
    // One surfaceless compatibility context for the whole suite, made current here and left
    // current between tests.
    static void SetUpTestSuite() {
        display =
            eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        ASSERT_NE(display, EGL_NO_DISPLAY);
        ASSERT_TRUE(eglInitialize(display, nullptr, nullptr));
        ASSERT_TRUE(eglBindAPI(EGL_OPENGL_API));
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint configCount = 0;
        ASSERT_TRUE(eglChooseConfig(display, configAttributes, &config, 1, &configCount));
        ASSERT_EQ(configCount, 1);
        const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                            EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        ASSERT_NE(context, EGL_NO_CONTEXT);
        ASSERT_TRUE(makeCurrent());
        // GLEW built for GLX reports that there is no GLX display, yet loads the GL entry
        // points and extension flags of the current context first.
        const GLenum glew = glewInit();
        ASSERT_TRUE(glew == GLEW_OK || glew == GLEW_ERROR_NO_GLX_DISPLAY) << glew;
        ASSERT_TRUE(GLEW_EXT_framebuffer_object);
    }

    static void TearDownTestSuite() {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
        eglTerminate(display);
    }

    void SetUp() override {
        ASSERT_TRUE(makeCurrent());
        // What makes this suite worth having: only EGL can say that a context is current.
        ASSERT_EQ(glXGetCurrentContext(), nullptr);
    }

    static bool makeCurrent() {
        return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
    }

    static EGLDisplay display;
    static EGLContext context;
};

EGLDisplay EglTeardownTest::display = EGL_NO_DISPLAY;
EGLContext EglTeardownTest::context = EGL_NO_CONTEXT;

// The names of an object's textures, renderbuffers, framebuffer and program, and whether the
// driver still knows each.
struct OwnedNames {
    explicit OwnedNames(const FramebufferObject& object) {
        for (int index = 0; index < object.colorAttachmentCount; ++index) {
            colors.push_back(object.colorAttachmentIds[index]);
        }
        framebuffer = object.framebufferId;
        depthStencil = object.depthStencilId;
        program = object.passThroughProgramId;
        colorIsTexture = object.colorIsTexture;
        depthIsTexture = object.depthIsTexture;
    }

    /// How many of the names the driver still knows as what they were made as.
    int alive() const {
        int count = 0;
        for (const GLuint color : colors) {
            count += colorIsTexture ? glIsTexture(color) : glIsRenderbufferEXT(color);
        }
        count += depthIsTexture ? glIsTexture(depthStencil) : glIsRenderbufferEXT(depthStencil);
        count += glIsFramebufferEXT(framebuffer);
        count += glIsProgramARB(program);
        return count;
    }
    int total() const { return static_cast<int>(colors.size()) + 3; }

    std::vector<GLuint> colors;
    GLuint framebuffer = 0;
    GLuint depthStencil = 0;
    GLuint program = 0;
    bool colorIsTexture = false;
    bool depthIsTexture = false;
};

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

    ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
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
