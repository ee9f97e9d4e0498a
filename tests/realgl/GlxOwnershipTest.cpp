// Two hidden GLUT windows, each with a GLX context of its own, both made after the tests' window
// and used by nothing else, so that their names count alike: object A built in one and object B
// in the other hold the same numbers. A's destructor, run while B's context is current, must
// leave B's objects alone; A's names stay alive in A's context, which owns them.
#include <quorlith/FramebufferObject.h>

#include "OwnedNames.h"
#include "RealGlTest.h"
#include "StdoutCapture.h"

#include <GL/freeglut.h>
#include <GL/glx.h>

#include <memory>
#include <string>
#include <vector>

namespace realgl {
namespace {

constexpr int width = 32;
constexpr int height = 16;

class GlxOwnership : public RealGlTest {
  protected:
    void SetUp() override {
        testsWindow = testgl::openWindow();
        static const int first = hiddenWindow("Quorlith tests, context A");
        static const int second = hiddenWindow("Quorlith tests, context B");
        windowA = first;
        windowB = second;
        // Making the windows leaves the last one current: the common set-up belongs to the
        // tests' own window.
        glutSetWindow(testsWindow);
        RealGlTest::SetUp();
    }
    void TearDown() override {
        glutSetWindow(testsWindow);
        RealGlTest::TearDown();
    }

    static int hiddenWindow(const char* title) {
        const int window = glutCreateWindow(title);
        glutHideWindow();
        return window;
    }

    int testsWindow = 0;
    int windowA = 0;
    int windowB = 0;
};

TEST_F(GlxOwnership, DestroyingAnObjectInAnotherWindowsContextLeavesThatContextAlone) {
    const char* const layout = "rgba=4x8t depth=24t stencil=t";
    glutSetWindow(windowA);
    const GLXContext contextA = glXGetCurrentContext();
    auto a = std::make_unique<FramebufferObject>(layout);
    ASSERT_TRUE(a->initialize(width, height));
    const OwnedNames namesOfA(*a);

    glutSetWindow(windowB);
    ASSERT_NE(glXGetCurrentContext(), contextA);
    FramebufferObject b(layout);
    ASSERT_TRUE(b.initialize(width, height));
    const OwnedNames namesOfB(b);
    ASSERT_EQ(namesOfB.framebuffer, namesOfA.framebuffer) << "names are per context";
    ASSERT_EQ(namesOfB.colors, namesOfA.colors);
    ASSERT_EQ(namesOfB.depthStencil, namesOfA.depthStencil);

    std::string printed;
    {
        quorlith::StdoutCapture capture;
        a.reset();
        printed = capture.finish();
    }

    EXPECT_EQ(printed, "ERROR: FramebufferObject::~FramebufferObject - called outside the OpenGL "
                       "context the object was built in; such calls do nothing\n");
    EXPECT_EQ(namesOfB.alive(), namesOfB.total());
    std::vector<unsigned char> pixels(4 * width * height);
    EXPECT_TRUE(b.readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data()));

    // A's names are still A's context's objects; they go with it, or are deleted here.
    glutSetWindow(windowA);
    EXPECT_EQ(namesOfA.alive(), namesOfA.total());
    glDeleteFramebuffersEXT(1, &namesOfA.framebuffer);
    glDeleteTextures(static_cast<GLsizei>(namesOfA.colors.size()), namesOfA.colors.data());
    glDeleteTextures(1, &namesOfA.depthStencil);
    glDeleteProgramsARB(1, &namesOfA.program);
    EXPECT_EQ(namesOfA.alive(), 0);
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));

    // B is deleted in its own context when it goes out of scope.
    glutSetWindow(windowB);
}

} // namespace
} // namespace realgl
